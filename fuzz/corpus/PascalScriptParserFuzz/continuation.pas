#define ViewerExe "cinderpath.exe"
#define ShortcutScript "make-shortcut.vbs"
#define ViewerDescription "Cinderpath Viewer shows your photographs " + \
  "with the places where they were taken"

const
  AppName = '';
  AppVer = '';
  NoFullInstall = false;
  NoUpdate = true;
  UpdateFrom = '';
  ViewerKey = 'Software\Tolvane Group\Cinderpath Viewer';
  WelcomeText = '{#ViewerDescription}.' + #13#10 + \
    'Click Next to continue.';

var
  CurrentVer: String;
  LegacyDir: String;

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;

function InitializeSetup(): Boolean;
begin
  if not RegQueryStringValue(HKLM, ViewerKey, 'Version', CurrentVer) then
    CurrentVer := '';
  // Versions before 2.0 went to {pf32}\Cinderpath\, 64-bit ones to {pf64}\
  LegacyDir := ExpandConstant('{pf32}\Cinderpath\');
  if IsWin64 then
    LegacyDir := ExpandConstant('{pf64}\');
  Result := True;
end;

procedure InitializeWizard();
begin
  WizardForm.WelcomeLabel2.Caption := WelcomeText;
end;

procedure WriteShortcutScript(const FileName: String);
begin
  SaveStringToFile(FileName, \
    'Set Shell = CreateObject("WScript.Shell")' + #13#10 + \
    'Set Link = Shell.CreateShortcut(WScript.Arguments(0))' + #13#10 + \
    'Link.TargetPath = WScript.Arguments(1)' + #13#10 + \
    'Link.Save', False);
end;

procedure CurStepChanged(CurStep: TSetupStep);
var
  Script: String;
  ResultCode: Integer;
begin
  if CurStep = ssPostInstall then
  begin
    Script := ExpandConstant('{tmp}\{#ShortcutScript}');
    WriteShortcutScript(Script);
    Exec(ExpandConstant('{sys}\wscript.exe'), \
      '"' + Script + '" ' + \
      '"' + ExpandConstant('{userdesktop}\Cinderpath Viewer.lnk') + '" ' + \
      '"' + ExpandConstant('{app}\{#ViewerExe}') + '"', \
      '', SW_HIDE, ewWaitUntilTerminated, ResultCode);
  end;
end;
