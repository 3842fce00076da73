; Setsmith template of Bramblewood Sync, built with the Unicode and with the
; ANSI compiler: code that differs between the two stands in {$IFDEF UNICODE}.
[Setup]
AppName=Bramblewood Sync
AppVerName=Bramblewood Sync
AppPublisher=Tolvane Group
DefaultDirName={pf}\Bramblewood Sync
DefaultGroupName=Bramblewood Sync
OutputDir=installers
SourceDir=distro
OutputBaseFilename=setup
VersionInfoVersion=0.0.0.0
VersionInfoTextVersion=0
VersionInfoDescription=0

[Types]
Name: StandardInstall; Description: Standard installation; Flags: iscustom

[Components]
Name: AlwaysInstall; Description: Version information; Flags: fixed; Types: StandardInstall

[Code]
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
