; Setsmith template of Quillmark Studio, run through the preprocessor: the
; build number and the application's identifier come from #define lines.
[Setup]
AppName=Quillmark Studio
AppVerName=Quillmark Studio
AppPublisher=Tolvane Group
DefaultDirName={pf}\Quillmark Studio
DefaultGroupName=Quillmark Studio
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
#define BuildNumber 412
#define AppId "Quillmark.Studio"
#ifexist "quillmark_custom.iss"
  #include "quillmark_custom.iss"
#endif
const
  AppName = '';
  AppVer = '';
  NoFullInstall = false;
  NoUpdate = true;
  UpdateFrom = '';
  Build = {#BuildNumber};
  StudioId = '{#AppId}';
  SetupTitle = '{#SetupSetting("AppName")} (build {#BuildNumber})';

var
  CurrentVer: String;
  {#AppId == "" ? "Unnamed" : "Named"}Build: Integer;

#ifdef UNICODE
function GetUserDefaultUILanguage: Word;
  external 'GetUserDefaultUILanguage@kernel32.dll stdcall';
#endif

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;

#ifdef UNICODE
function StudioKey(const Name: String): String;
#else
function StudioKey(const Name: AnsiString): AnsiString;
#endif
begin
  Result := 'Software\Tolvane Group\{#AppId}\' + Name;
end;

function InitializeSetup(): Boolean;
var
  InstalledBuild: Cardinal;
begin
  if not RegQueryStringValue(HKLM, StudioKey(''), 'Version', CurrentVer) then
    CurrentVer := '';
  Result := True;
  if RegQueryDWordValue(HKLM, StudioKey(''), 'Build', InstalledBuild) and
     (InstalledBuild > {#BuildNumber}) then
  begin
    MsgBox(SetupTitle + ' is older than the installed build ' + IntToStr(InstalledBuild) + '.',
      mbError, MB_OK);
    Result := False;
  end;
end;

#ifdef DEBUG
procedure DeinitializeSetup();
begin
  Log('{#AppId}: build ' + IntToStr(Build));
end;
#endif
