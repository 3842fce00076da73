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
