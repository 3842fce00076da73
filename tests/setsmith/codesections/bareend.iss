; Setsmith template of Quillmere Notes. The code section closes with a bare
; "end." where a main block would stand, as an older Pascal habit has it.
[Setup]
AppName=Quillmere Notes
AppVerName=Quillmere Notes
AppPublisher=Tolvane Group
DefaultDirName={pf}\Quillmere Notes
DefaultGroupName=Quillmere Notes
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

[Registry]
Root: HKCU; Subkey: Software\Tolvane Group\Quillmere Notes; ValueType: string; ValueName: Version; ValueData: {code:GetAppVer}; Flags: uninsdeletekey; Components: AlwaysInstall

[Code]
const
  AppName = '';
  AppVer = '';
  NoFullInstall = false;
  NoUpdate = true;
  UpdateFrom = '';
  NotesKey = 'Software\Tolvane Group\Quillmere Notes';

var
  CurrentVer: String;

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;

function GetAppVer(Param: String): String;
begin
  Result := AppVer;
end;

function InitializeSetup(): Boolean;
begin
  if not RegQueryStringValue(HKCU, NotesKey, 'Version', CurrentVer) then
    CurrentVer := '';
  Result := True;
end;

end.
