[Setup]
AppName=Tool

[Components]
Name: main; Description: Main files; Types: full compact custom; Flags: fixed
Name: upd_1_0_0_1; Description: "Update; from 1"; Types: custom

[Files]
Source: license.txt; DestDir: {app}; Flags: ignoreversion
Source: "bin\a b.exe"; DestDir: "{app}\bin"; Components: main

[Icons]
Name: {group}\Tool; Filename: {app}\tool.exe; WorkingDir: {app}
