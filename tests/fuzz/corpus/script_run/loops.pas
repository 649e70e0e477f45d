var i, sum: Integer; s: String;
begin
  sum := 0;
  for i := 1 to 10 do sum := sum + i;
  while sum > 0 do begin sum := sum - 7; if sum < 3 then break; end;
  repeat i := i - 1 until i < 0;
  s := 'abc'; s[2] := 'X';
end.
