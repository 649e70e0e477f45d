unit Sample;
{$R+}
interface
uses SysUtils, Classes;
type
  TBar = class(TObject)
  private
    FCount: Integer;
  public
    procedure Show(A: Integer); virtual;
    property Count: Integer read FCount write FCount default 0;
  end;
  TFoo = class(TBar)
    procedure Show(A, B: string);
    class function Make: TFoo;
  end;
var
  Obj: TFoo;
implementation
{$IFDEF XYZ} garbage {$ELSE}
procedure TBar.Show(A: Integer);
var t: Integer;
begin
  for t := 0 to A do Write(t:10:2);
end;
{$ENDIF}
initialization
  Obj := nil;
finalization
end.
