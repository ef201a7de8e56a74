; Merova ERP for Windows: a per-user install (no administrator rights) under
; the user's local programs folder, with a Start menu shortcut and an entry
; in the current user's list of installed programs.
;
; makensis -DVERSION=0.1.2 -DPUBLISHER=... -DPROGRAM_DIR=<folder of merova-desktop.exe,
;   WebView2Loader.dll and merova.ico> -DOUT_FILE=<installer path> merova.nsi
;
; Modes:
;   (none)                          asks for the folder, shows progress
;   /S                              silent: no window at all
;   --update -- <program> <args>    the updater's: shows only progress, asks
;                                   nothing, then starts the program again
;                                   with <args>
; Uninstalling keeps the user's data (%APPDATA%\tech.vantrel.merova.desktop).

; A 64-bit installer for the 64-bit program (and for Wine without its 32-bit half).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define NAME "Merova ERP"
!define APP_ID "tech.vantrel.merova.desktop"
!define EXE "merova-desktop.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; The Evergreen WebView2 Runtime's client id, under EdgeUpdate.
!define WEBVIEW2_CLIENT "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_URL "https://developer.microsoft.com/microsoft-edge/webview2/"

Name "${NAME}"
OutFile "${OUT_FILE}"
Icon "${PROGRAM_DIR}\merova.ico"
UninstallIcon "${PROGRAM_DIR}\merova.ico"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${NAME} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Var Updating      ; 1 in the updater's mode
Var RestartArgs   ; the program's own arguments, passed on in that mode

Page directory SkipWhenUpdating
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Everything after "--update --": the program's path (ignored: the installed
; program is started) and its arguments, as they stand on the command line.
Function ReadUpdateMode
  StrCpy $Updating 0
  StrCpy $RestartArgs ""
  ${GetParameters} $0
  Call TrimLeft
  StrCpy $1 $0 8
  StrCpy $2 $0 1 8
  ${If} $1 == "--update"
  ${AndIf} $2 == " "
    StrCpy $Updating 1
    ; What follows is " -- <program> <args>": drop "--" and the program's path.
    StrCpy $0 $0 "" 8
    Push $0
    Call SkipMarkerAndProgram
    Pop $RestartArgs
  ${EndIf}
FunctionEnd

; Removes leading blanks, "--", and one (possibly quoted) word from the text on
; the stack.
Function SkipMarkerAndProgram
  Exch $0
  Push $1
  Push $2
  Call TrimLeft
  StrCpy $1 $0 2
  ${If} $1 == "--"
    StrCpy $0 $0 "" 2
    Call TrimLeft
  ${EndIf}
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $2 1
    ${Do}
      StrCpy $1 $0 1 $2
      IntOp $2 $2 + 1
      ${If} $1 == '"'
      ${OrIf} $1 == ""
        ${Break}
      ${EndIf}
    ${Loop}
  ${Else}
    StrCpy $2 0
    ${Do}
      StrCpy $1 $0 1 $2
      ${If} $1 == " "
      ${OrIf} $1 == ""
        ${Break}
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
  ${EndIf}
  StrCpy $0 $0 "" $2
  Call TrimLeft
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Removes leading blanks from $0.
Function TrimLeft
  Push $1
  ${Do}
    StrCpy $1 $0 1
    ${If} $1 != " "
      ${Break}
    ${EndIf}
    StrCpy $0 $0 "" 1
  ${Loop}
  Pop $1
FunctionEnd

Function SkipWhenUpdating
  ${If} $Updating == 1
    Abort
  ${EndIf}
FunctionEnd

; Windows 11 has the runtime; a Windows 10 machine may not.
Function CheckWebView2
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\Microsoft\EdgeUpdate\Clients\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    MessageBox MB_OK|MB_ICONINFORMATION "${NAME} shows its window with the Microsoft Edge WebView2 Runtime, which this computer does not have yet.$\r$\n$\r$\nInstall the Evergreen WebView2 Runtime from$\r$\n${WEBVIEW2_URL}$\r$\nbefore you start ${NAME}." /SD IDOK
  ${EndIf}
FunctionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${NAME} needs 64-bit Windows 10 or 11." /SD IDOK
    Abort
  ${EndIf}
  SetShellVarContext current
  Call ReadUpdateMode
  ${If} $Updating == 1
    SetAutoClose true
  ${Else}
    Call CheckWebView2
  ${EndIf}
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  ${If} $Updating == 1
    ; The running copy ends once this installer has started: wait until its
    ; program file can be replaced (at most about 30 seconds).
    StrCpy $1 0
    ${Do}
      ClearErrors
      FileOpen $0 "$INSTDIR\${EXE}" a
      ${IfNot} ${Errors}
        FileClose $0
        ${Break}
      ${EndIf}
      IntOp $1 $1 + 1
      ${If} $1 > 60
        ${Break}
      ${EndIf}
      Sleep 500
    ${Loop}
  ${EndIf}
  SetOverwrite on
  File "${PROGRAM_DIR}\${EXE}"
  File "${PROGRAM_DIR}\WebView2Loader.dll"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ${If} $Updating == 1
    Exec '"$INSTDIR\${EXE}" $RestartArgs'
  ${EndIf}
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

; The program and its entries go; the user's data in
; %APPDATA%\${APP_ID} (tenant databases, web view storage) stays.
Section "Uninstall"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
