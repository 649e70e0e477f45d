procedure P; begin P; end;
begin
  while True do ;
  repeat until False;
  P;
end.
