; Setsmith template of Stonecrop Backup. The installer asks the helper DLL
; that ships with it whether the backup folder may be used.
[Setup]
AppName=Stonecrop Backup
AppVerName=Stonecrop Backup
AppPublisher=Tolvane Group
DefaultDirName={pf}\Stonecrop Backup
DefaultGroupName=Stonecrop Backup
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

[Files]
Source: stonecrop.dll; Flags: dontcopy

[Code]
const
  AppName = '';
  AppVer = '';
  NoFullInstall = false;
  HelperVersionNeeded = $0102;
  SC_OK = 0;
  StonecropKey = 'Software\Tolvane Group\Stonecrop Backup'; // read by InitializeSetup

type
  TSystemTime = record
    wYear, wMonth, wDayOfWeek, wDay: Word;
    wHour, wMinute, wSecond, wMilliseconds: Word;
  end;
  TVersionWords = array [0..3] of Word;

var
  CurrentVer: String;
  HelperLoaded: Boolean;

function GetTickCount: Cardinal;
  external 'GetTickCount@kernel32.dll stdcall';

procedure GetLocalTime(var lpSystemTime: TSystemTime);
  external 'GetLocalTime@kernel32.dll stdcall';

function StonecropCheckFolder(Path: String; Flags: Integer): Integer;
  external 'StonecropCheckFolder@files:stonecrop.dll stdcall delayload';

function StonecropVersion(): Integer;
  external 'StonecropVersion@files:stonecrop.dll cdecl delayload loadwithalteredsearchpath';

function HelperAnswers: Boolean; forward;

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;

procedure SplitVersion(Packed: Integer; var Words: TVersionWords);
begin
  Words[0] := (Packed shr 8) and $FF;
  Words[1] := Packed and $FF;
  Words[2] := 0;
  Words[3] := 0;
end;

function InitializeSetup(): Boolean;
var
  Time: TSystemTime;
  Started: Cardinal;
  Words: TVersionWords;
begin
  Started := GetTickCount;
  GetLocalTime(Time);
  Log(Format('Setup started on %d-%d-%d', [Time.wYear, Time.wMonth, Time.wDay]));
  if not RegQueryStringValue(HKLM, StonecropKey, 'Version', CurrentVer) then
    CurrentVer := '';
  Result := True;
  try
    HelperLoaded := HelperAnswers;
    if HelperLoaded and (StonecropVersion() < HelperVersionNeeded) then
    begin
      SplitVersion(StonecropVersion(), Words);
      Log(Format('stonecrop.dll %d.%d is too old', [Words[0], Words[1]]));
      HelperLoaded := False;
    end;
  except
    Log('stonecrop.dll: ' + GetExceptionMessage);
    HelperLoaded := False;
  end;
  Log('Helper checked in ' + IntToStr(GetTickCount - Started) + ' ms');
end;

function NextButtonClick(CurPageID: Integer): Boolean;
begin
  Result := True;
  if HelperLoaded and (CurPageID = wpSelectDir) then
    Result := StonecropCheckFolder(WizardDirValue, 0) = SC_OK;
end;

function HelperAnswers: Boolean;
begin
  Result := StonecropVersion() > 0;
end;
