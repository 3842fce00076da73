; Setsmith template of Lantern Notes: the full installer asks where the notes
; live and what becomes of the notes of an earlier version.
[Setup]
AppName=Lantern Notes
AppVerName=Lantern Notes
AppPublisher=Tolvane Group
DefaultDirName={pf}\Lantern Notes
DefaultGroupName=Lantern Notes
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
Root: HKCU; Subkey: Software\Tolvane Group\Lantern Notes; ValueType: string; ValueName: DataDir; ValueData: {code:GetDataDir}; Flags: uninsdeletekey; Components: AlwaysInstall

[Code]
const
  AppName = '';
  AppVer = '';
  NoFullInstall = false;
  NoUpdate = true;
  UpdateFrom = '';
  SettingsKey = 'Software\Tolvane Group\Lantern Notes';
  PageCaption = 'Data folder' ;   { the caption of the page below }

type
  TNotesMode = (nmKeep, nmMove, nmCopy);
  TNotesModes = set of TNotesMode;

var
  CurrentVer: String;
  DataPage: TInputDirWizardPage;
  OptionsPage: TInputOptionWizardPage;
  Mode: TNotesMode;
  ModesOffered: TNotesModes;
  (* the notes file of an earlier version, when there is one *)
  File: String;

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;

function GetDataDir(Param: String): String;
begin
  Result := DataPage.Values[0];
end;

// Moving notes only makes sense when there are notes of an earlier version.
procedure OptionsPageActivate(Sender: TWizardPage);
var
  I: Integer;
  List: TNewCheckListBox;
begin
  List := TInputOptionWizardPage(Sender).CheckListBox;
  for I := List.Items.Count - 1 downto 1 do
    List.ItemEnabled[I] := File <> '';
end;

procedure InitializeWizard();
begin
  if not RegQueryStringValue(HKCU, SettingsKey, 'Version', CurrentVer) then
    CurrentVer := '';
  if RegQueryStringValue(HKCU, SettingsKey, 'DataDir', File) then
    File := AddBackslash(File) + 'notes.db';
  DataPage := CreateInputDirPage(wpSelectDir, PageCaption,
    'Where should Lantern Notes keep your notes?',
    'Lantern Notes keeps its notes in this folder.' #13#10 'Click Next to continue.', False, '');
  DataPage.Add('');
  DataPage.Values[0] := ExpandConstant('{userdocs}\Lantern Notes');
  OptionsPage := CreateInputOptionPage(DataPage.ID, 'Notes of an earlier version', '',
    'What should happen to the notes you already have?', True, False);
  with OptionsPage do
  begin
    Add('Keep them where they are');
    Add('Move them into the new folder');
    Values[0] := True;
    OnActivate := @OptionsPageActivate;
  end;
  ModesOffered := [nmKeep..nmMove];
end;

function NextButtonClick(CurPageID: Integer): Boolean;
begin
  Result := True;
  case CurPageID of
    wpSelectDir:
      if Pos(' ', WizardDirValue) > 0 then
        Log('The program folder holds blanks: ' + WizardDirValue);
  else
    if CurPageID = OptionsPage.ID then
    begin
      if OptionsPage.Values[1] then Mode := nmMove else Mode := nmKeep;
      Result := not (Mode in ModesOffered) or (Mode = nmKeep) or (DataPage.Values[0] <> '');
    end;
  end;
end ;
