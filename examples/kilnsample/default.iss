; The template of every installer script Setsmith generates for Kiln Sample.
; Setsmith writes the version, the folders, the components and the files;
; the rest of this script reaches every generated script as it stands.
[Setup]
AppName=Kiln Sample
AppVerName=Kiln Sample
AppPublisher=Tolvane Group
DefaultDirName={pf}\Kiln Sample
DefaultGroupName=Kiln Sample
OutputDir=installers
SourceDir=distro
OutputBaseFilename=setup
VersionInfoVersion=0.0.0.0
VersionInfoTextVersion=0
VersionInfoDescription=0
Compression=lzma
SolidCompression=yes

[Types]
Name: StandardInstall; Description: Standard installation; Flags: iscustom

[Components]
; Installed by the full installer and by every update: the version that
; the next update looks for.
Name: AlwaysInstall; Description: Version information; Flags: fixed; Types: StandardInstall

[Icons]
Name: {group}\Kiln Sample; Filename: {app}\bin\kilnsample.exe; Components: CurrVersion_Main

[Registry]
Root: HKLM; Subkey: Software\Tolvane Group\Kiln Sample; ValueType: string; ValueName: Version; ValueData: {code:GetAppVer}; Flags: uninsdeletekey; Components: AlwaysInstall

[Code]
const
  AppName = '';
  AppVer = '';
  NoFullInstall = false;
  NoUpdate = true;
  UpdateFrom = '';
  VersionKey = 'Software\Tolvane Group\Kiln Sample';

var
  // The installed version in dotted form, empty when there is none.
  CurrentVer: String;

function GetAppVer(Param: String): String;
begin
  Result := AppVer;
end;

function InitializeSetup(): Boolean;
begin
  if not RegQueryStringValue(HKLM, VersionKey, 'Version', CurrentVer) then
    CurrentVer := '';
  Result := True;
  // An update installer needs one of the versions it updates.
  if NoFullInstall and ((CurrentVer = '') or (Pos(CurrentVer, UpdateFrom) = 0)) then
  begin
    MsgBox('This update needs one of these versions installed: ' + UpdateFrom, mbError, MB_OK);
    Result := False;
  end;
end;

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;
