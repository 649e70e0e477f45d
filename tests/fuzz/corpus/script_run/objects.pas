var v: Variant; t: TFuzzThing; i: Int64; s: String;
procedure Clicked; begin s := 'clicked'; end;
begin
  t := MakeObj; t.Name := 'made'; s := t.Describe('a ');
  t.OnClick := 'Clicked'; t.OnClick := '0';
  v := FindObj; s := v.Name; if t is TFuzzThing then s := TFuzzThing(v).Name;
  t := TFuzzThing.Create; s := t.Describe('new '); t.Free;
  try s := t.Name; except s := ExceptionMessage; end;
end.
