program kilnsample;

uses
  greeting;

begin
  WriteLn(GreetingText);
end.
