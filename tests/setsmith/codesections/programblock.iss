; Setsmith template of Ashgrove Ledger. Its code is written as a whole Pascal
; program, with a heading and a main block, the way its authors learnt Pascal.
[Setup]
AppName=Ashgrove Ledger
AppVerName=Ashgrove Ledger
AppPublisher=Tolvane Group
DefaultDirName={pf}\Ashgrove Ledger
DefaultGroupName=Ashgrove Ledger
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
Root: HKLM; Subkey: Software\Tolvane Group\Ashgrove Ledger; ValueType: string; ValueName: Company; ValueData: {code:GetCompany}; Flags: uninsdeletekey; Components: AlwaysInstall

[Code]
program AshgroveLedgerSetup;

const
  AppName = '';
  AppVer = '';
  NoFullInstall = false;
  NoUpdate = true;
  UpdateFrom = '';
  LedgerKey = 'Software\Tolvane Group\Ashgrove Ledger';

var
  CurrentVer: String;
  CompanyPage: TInputQueryWizardPage;

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;

function InitializeSetup(): Boolean;
begin
  if not RegQueryStringValue(HKLM, LedgerKey, 'Version', CurrentVer) then
    CurrentVer := '';
  Result := True;
end;

procedure InitializeWizard();
begin
  CompanyPage := CreateInputQueryPage(wpSelectDir, 'Company',
    'Whose books does this ledger keep?',
    'Type the company''s name as it stands on its invoices, then click Next.');
  CompanyPage.Add('Company name:', False);
  CompanyPage.Values[0] := GetPreviousData('Company', '');
end;

procedure RegisterPreviousData(PreviousDataKey: Integer);
begin
  SetPreviousData(PreviousDataKey, 'Company', CompanyPage.Values[0]);
end;

function NextButtonClick(CurPageID: Integer): Boolean;
begin
  Result := True;
  if CurPageID = CompanyPage.ID then
    Result := Trim(CompanyPage.Values[0]) <> '';
end;

function GetCompany(Param: String): String;
begin
  Result := Trim(CompanyPage.Values[0]);
end;

{ Inno Setup calls the event functions above; the main block has nothing to do. }
begin
end.
