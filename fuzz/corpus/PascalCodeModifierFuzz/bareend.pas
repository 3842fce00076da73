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
