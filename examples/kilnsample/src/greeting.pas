unit greeting;

interface

function GreetingText: String;

implementation

function GreetingText: String;
begin
  Result := 'Hello from Kiln Sample';
end;

end.
