const
  AppName: String = '';
  AppVer: String = '';
  NoFullInstall: Boolean = false;
  NoUpdate: Boolean = true;
  UpdateFrom: String = '';
  DataSubdir = 'Pennant Ledger';
  Farewell = 'Merci d''avoir utilisé Pennant Ledger.';
  MaxRemoved = 1000;

var
  CurrentVer: String;
  DataFolder: String;

function CheckDoNewInstall(): Boolean;
begin
  Result := not NoFullInstall;
end;

{ A checksum of a ledger name, kept in the log to tell ledgers apart. }
function NameSum(const Name: String): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 1 to Length(Name) do
    Result := ((Result shl 5) xor (Result shr 3) xor Ord(Name[I])) mod 65521;
  Result := Result div 2;
end;

// DelTree fails while the ledger program still holds a file: try three times.
procedure RemoveDataFolder(const Folder: String);
label
  Retry, Done;
var
  Attempts: Integer;
begin
  Attempts := 0;
Retry:
  if DelTree(Folder, True, True, True) then
    goto Done;
  Attempts := Attempts + 1;
  if Attempts < 3 then
  begin
    Sleep(500);
    goto Retry;
  end;
  Log('Could not remove ' + Folder);
Done:
  Log('Data folder handled after ' + IntToStr(Attempts) + ' retries');
end;

function InitializeUninstall(): Boolean;
begin
  DataFolder := ExpandConstant('{userappdata}\' + DataSubdir);
  Result := True;
end;

procedure CurUninstallStepChanged(CurUninstallStep: TUninstallStep);
var
  File: String;
  FindRec: TFindRec;
  Count: Integer;
begin
  if not (CurUninstallStep in [usUninstall..usPostUninstall]) then
    exit;
  case CurUninstallStep of
    usUninstall:
      begin
        Count := 0;
        if FindFirst(DataFolder + '\*.tmp', FindRec) then
        try
          repeat
            if (FindRec.Attributes and FILE_ATTRIBUTE_DIRECTORY) <> 0 then
              continue;
            File := DataFolder + '\' + FindRec.Name;
            Log(Format('Removing %s (%d)', [File, NameSum(FindRec.Name)]));
            if DeleteFile(File) then
              Count := Count + 1;
            if Count >= MaxRemoved then
              break;
          until not FindNext(FindRec);
        finally
          FindClose(FindRec);
        end;
        Log(IntToStr(Count) + ' temporary files removed');
      end;
    usPostUninstall:
      begin
        if UninstallSilent or not DirExists(DataFolder) then
          exit;
        if MsgBox(Farewell + #13#10#13#10 'Remove your ledgers too?', mbConfirmation,
          MB_YESNO or MB_DEFBUTTON2) = IDYES then
          RemoveDataFolder(DataFolder);
      end;
  end;
end;
