const
  AppName = '';
  AppVer = '';
  NoFullInstall = false;
  NoUpdate = true;
  UpdateFrom = '';
  SyncKey = 'Software\Tolvane Group\Bramblewood Sync';

var
  CurrentVer: String;
  AccountPage: TInputQueryWizardPage;

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;

function InitializeSetup(): Boolean;
begin
  if not RegQueryStringValue(HKLM, SyncKey, 'Version', CurrentVer) then
    CurrentVer := '';
  Result := True;
end;

procedure InitializeWizard();
begin
  AccountPage := CreateInputQueryPage(wpSelectDir, 'Account',
    'Which account should Bramblewood Sync use?', '');
  AccountPage.Add('E-mail address:', False);
  AccountPage.Add('Password:', True);
end;

{$IFDEF UNICODE}
function AccountFolder(const Mail: String): String;
begin
  Result := ExpandConstant('{userappdata}\Bramblewood\') + Mail;
end;
{$ELSE}
// The ANSI compiler has no wide strings, so the folder keeps to the code
// page; a {$ENDIF} in a comment or a string of this branch is text.
function AccountFolder(const Mail: AnsiString): AnsiString;
begin
  (* the marker {$ENDIF} below is logged as it is *)
  Log('Account folder of ' + Mail + ' (built without {$ENDIF} UNICODE)');
  Result := ExpandConstant('{userappdata}\Bramblewood\') + Mail;
end;
{$ENDIF}
