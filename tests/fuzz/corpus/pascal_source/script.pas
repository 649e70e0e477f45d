const C = 5; P: TPoint = (X: 1; Y: 2); A: array[0..1] of Integer = (1, 2);
var a, b: Integer;
procedure P(x, y: string); var t: Integer;
begin
  case x of 1: ; 2..3, 5: y; else z end;
  try X except on E: Exception do Y; on EFoo do Z; else W end;
  (Obj as TFoo).Bar(1); A[I, J] := B^.C[1];
  P := function(A: Integer): Integer begin Result := A end;
  10: goto 10;
end;
begin
  with a do repeat b until c;
end.
