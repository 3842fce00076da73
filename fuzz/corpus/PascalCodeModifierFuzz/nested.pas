function Outer(N: Integer): Integer;
  function Inner: Integer;
    procedure Deepest; begin end;
  begin Result := 1; end;
begin
  Result := Inner;
end;
procedure After; begin end;
#ifdef UNICODE
{$IFDEF X}
