uses 'helper.pas';
const Limit = 3;
var a: array[0..3] of Integer; r: Variant;
function Add(A: Integer; B: Integer = 10): Integer;
begin Result := A + B; end;
procedure Fill(var T: Integer; V: Integer);
begin T := V * Limit; end;
function Fact(N: Integer): Integer;
begin if N <= 1 then Result := 1 else Result := N * Fact(N - 1); end;
begin
  r := Add(1) + Helper(2) + Fact(5);
  Fill(a[1], 2);
  case r of 0: r := 1; 1..9, 20: r := 2; else r := 'big' end;
  try RaiseException('x'); except r := ExceptionMessage; end;
  try r := 1 div 0; finally r := 0; end;
end.
