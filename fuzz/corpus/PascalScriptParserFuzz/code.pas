const
  AppName = '';
  AppVer = '1.0'; { shown in the wizard }
  NoFullInstall = false;
  Big = #13#10 + 'x''y' + #$0D;

(* a comment *)
// another
function CheckDoNewInstall() : boolean;
begin
  Result := true;
end;

function F(A: Integer; var B: string): Boolean;
begin
  Result := True;
end;
procedure P;
begin end ;
function G: Integer; forward;
function H(X: Cardinal): Integer; external 'H@user32.dll stdcall';
procedure Q; stdcall; external 'Q@files:q.dll' name 'QQ';
procedure R();
var I: Integer;
begin
  case I of 1: begin end; end;
  try except end;
  repeat until true;
end;
