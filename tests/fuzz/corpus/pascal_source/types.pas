type TList<T: class, constructor> = class end; TF = class; TR = class of TBar;
  R = record a, b: Integer; case Tag: Byte of 1: (x: Integer); 2: (y: Double); end;
  E = (eA, eB = 5); S = set of E; F = file of Integer; PF = procedure(A: Integer) of object; stdcall;
  IFoo = interface(IInterface) ['{00000000-0000-0000-0000-000000000000}'] function Bar: Integer; end;
  TObj = object(TParent) private F: Integer; public constructor Init; end;
procedure X(const A: Integer = 5; var B; out C: string); external 'lib.dll' name 'X';
asm mov eax, "a" end;
