; The Windows installer: a per-user install (no administrator rights) into
; %LOCALAPPDATA%\Programs\snowgame, Start-menu entries for the game, the
; windowed game and the level editor, and an uninstaller listed with the
; installed apps. Silent with /S (and /D=FOLDER, last, to choose the folder).
; The uninstaller removes the files it installed and nothing else: the
; player's log, settings, records, ghosts and packs live in
; %LOCALAPPDATA%\snowgame and stay.
;
; Made by the build (the target windows_packages), which defines VERSION,
; OUTFILE, FILES (the file list, package-files.nsh) and ICON.

!ifndef VERSION | OUTFILE | FILES | ICON
  !error "makensis needs -DVERSION= -DOUTFILE= -DFILES= -DICON= (the build passes them)"
!endif

; A 64-bit installer for a 64-bit game (and one that 64-bit Wine runs).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define PRODUCT "Tilko's Revenge"
!define PUBLISHER "The snowgame developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\snowgame"

Name "${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\snowgame"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Play ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION PlayNow
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; As the Start-menu entry starts it: in the install folder, as the installed game.
Function PlayNow
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\snowgame.exe" --installed'
FunctionEnd

Section "${PRODUCT}"
  SetShellVarContext current
  !insertmacro SNOW_INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Each entry starts its program in the install folder ("Start in" is the
  ; folder set last) as the installed game: --installed.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\snowgame.exe" "--installed" \
    "$INSTDIR\snowgame.exe" 0 SW_SHOWNORMAL "" "Play ${PRODUCT} full screen"
  CreateShortcut "$SMPROGRAMS\${PRODUCT} (windowed).lnk" "$INSTDIR\snowgame_windowed.exe" "--installed" \
    "$INSTDIR\snowgame_windowed.exe" 0 SW_SHOWNORMAL "" "Play ${PRODUCT} in a window"
  CreateShortcut "$SMPROGRAMS\${PRODUCT} level editor.lnk" "$INSTDIR\snowgame_editor.exe" "--installed" \
    "$INSTDIR\snowgame_editor.exe" 0 SW_SHOWNORMAL "" "Make levels for ${PRODUCT}"

  ; Listed with the installed apps, for this user.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\snowgame.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT} (windowed).lnk"
  Delete "$SMPROGRAMS\${PRODUCT} level editor.lnk"
  !insertmacro SNOW_UNINSTALL_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
