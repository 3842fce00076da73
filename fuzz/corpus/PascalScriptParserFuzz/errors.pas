const
  AppName = 'unclosed;
{ open