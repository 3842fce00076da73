const
  AppName = '';
  AppVer = '';
  NoFullInstall = false;
  NoUpdate = true;
  UpdateFrom = '';
  CLSID_ShellLink = '{00021401-0000-0000-C000-000000000046}';
  STGM_READ = $00000000;

type
  TClassId = record
    D1: Cardinal;
    D2, D3: Word;
    D4: array [0..7] of Byte;
  end;

  { The file side of a shell link; only IsDirty is called. }
  IPersistFile = interface(IUnknown)
    '{0000010B-0000-0000-C000-000000000046}'
    function GetClassID(var ClassID: TClassId): HResult;
    function IsDirty: HResult;
    function Load(pszFileName: String; dwMode: Longint): HResult;
    function Save(pszFileName: String; fRemember: Longint): HResult;
    function SaveCompleted(pszFileName: String): HResult;
    function GetCurFile(out pszFileName: String): HResult;
  end;

var
  CurrentVer: String;
  ComWorks: Boolean;

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;

function InitializeSetup(): Boolean;
var
  Link: IUnknown;
  PersistFile: IPersistFile;
begin
  RegQueryStringValue(HKLM, 'Software\Tolvane Group\Quarry Viewer', 'Version', CurrentVer);
  ComWorks := False;
  try
    Link := CreateComObject(StringToGuid(CLSID_ShellLink));
    PersistFile := Link as IPersistFile;
    ComWorks := PersistFile.IsDirty >= 0;
  except
    Log('No shell link object: ' + GetExceptionMessage);
  end;
  Result := True;
end;

procedure MakeDesktopShortcut();
var
  Shell, Shortcut: Variant;
begin
  try
    try
      Shell := CreateOleObject('WScript.Shell');
      Shortcut := Shell.CreateShortcut(ExpandConstant('{userdesktop}\Quarry Viewer.lnk'));
      Shortcut.TargetPath := ExpandConstant('{app}\tool.exe');
      Shortcut.WorkingDirectory := ExpandConstant('{app}');
      Shortcut.Save;
    finally
      Shell := Unassigned;
    end;
  except
    Log('The desktop shortcut was not made: ' + GetExceptionMessage);
  end;
end;

procedure CurStepChanged(CurStep: TSetupStep);
begin
  if (CurStep = ssPostInstall) and ComWorks then
    MakeDesktopShortcut;
end;
