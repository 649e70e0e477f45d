var i: Int64; v: Variant; t: TFuzzThing; s: String;
begin
  i := 4000000000; i := i * 16 + 8; v := i;
  try s := v.Name; except s := ExceptionMessage; end;
  t := v;
  try s := t.Describe('x'); except s := ExceptionMessage; end;
  try t.Name := 'x'; except s := ExceptionMessage; end;
end.
