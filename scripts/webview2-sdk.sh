#!/usr/bin/env bash
# Restores the WebView2 SDK (NuGet package Microsoft.Web.WebView2, pinned and
# checked by the SHA-512 of its .nupkg) with the .NET SDK's `dotnet restore` of a
# throwaway project under the build folder. Only its headers and WebView2Loader.dll
# are used; nothing of it is committed.
#
# The package lands in ${MEROVA_CACHE:-$HOME/.cache/merova}/webview2/ and is reused
# once its hash has been checked. The package folder is the last line on stdout:
#   sdk=$(scripts/webview2-sdk.sh [build-folder] | tail -n1)
set -euo pipefail
exec 3>&1 1>&2

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-win}"
version=1.0.2903.40
sha512=a432d2ae9ca66b7c723865e5c37028c32ed771e05d7896ee919cca2d574f085bf27e79fc3eb08bca5327e9ce39ea36b44dc38e6a5f0875009538d0d153638693
packages="${MEROVA_CACHE:-$HOME/.cache/merova}/webview2"
folder="$packages/microsoft.web.webview2/$version"
nupkg="$folder/microsoft.web.webview2.$version.nupkg"

die() { echo "webview2-sdk: error: $*"; exit 1; }

checked() {
  [[ -f $nupkg && -f $folder/build/native/include/WebView2.h && -f $folder/build/native/x64/WebView2Loader.dll ]] &&
    [[ "$(sha512sum "$nupkg" | cut -d' ' -f1)" == "$sha512" ]]
}

if ! checked; then
  command -v dotnet >/dev/null || die "the .NET SDK's dotnet client is needed"
  rm -rf "$folder"
  project="$build/webview2-restore"
  mkdir -p "$project"
  # PackageDownload fetches the package alone, for no framework in particular.
  cat >"$project/restore.csproj" <<XML
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>netstandard2.0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageDownload Include="Microsoft.Web.WebView2" Version="[$version]" /></ItemGroup>
</Project>
XML
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 dotnet restore "$project/restore.csproj" --packages "$packages" >&2 ||
    die "dotnet restore of Microsoft.Web.WebView2 $version failed"
  [[ -f $nupkg ]] || die "no $nupkg after the restore"
  if ! checked; then
    got="$(sha512sum "$nupkg" | cut -d' ' -f1)"
    rm -rf "$folder"
    die "Microsoft.Web.WebView2 $version has SHA-512 $got, expected $sha512"
  fi
fi
echo "webview2-sdk: Microsoft.Web.WebView2 $version in $folder"
echo "$folder" >&3
