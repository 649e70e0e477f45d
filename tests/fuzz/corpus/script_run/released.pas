var v: Variant; t: TFuzzThing; s: String;
procedure Clicked; begin end;
begin
  v := MakeObj; KillObj;
  try s := v.Name; except s := ExceptionMessage; end;
  t := MakeObj; KillObj;
  try t.OnClick := 'Clicked'; except s := ExceptionMessage; end;
  v := FindObj; KillFound;
  try s := v.Name; except s := ExceptionMessage; end;
end.
