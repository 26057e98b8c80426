#!/usr/bin/env bash
# Lays out the program's runtime folder without starting it: the program,
# Tessaro.ini, data/ (the demo database and the dictionary data file, put in place
# on the first run), docs/ with the user manual as a Word 97 document, log/,
# TemplateReports/ with the report templates, export/ for the reports and the
# office helper tessaro-office.
# scripts/run.sh calls it after the build; tests call it on a temporary folder.
#   TESSARO_BUILD_DIR    where the program was built (default build/)
#   TESSARO_RUNTIME_DIR  the runtime folder (default runtime/)
#   TESSARO_OFFICE       the office program that writes the manual (default: soffice
#                        from PATH; set and empty: none)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TESSARO_BUILD_DIR:-$root/build}
rt=${TESSARO_RUNTIME_DIR:-$root/runtime}
mkdir -p "$rt/data" "$rt/docs" "$rt/log"
# The folder in which the report exports' file dialogs start.
mkdir -p "$rt/export"
if [ -f "$build/app/Tessaro" ]; then
  cp -f "$build/app/Tessaro" "$rt/Tessaro"
else
  echo "layout: $build/app/Tessaro is not built; the runtime folder gets no program." >&2
fi
# The helper program that drives the private office for the reports.
[ -f "$build/platform/office/helper/tessaro-office" ] && cp -f "$build/platform/office/helper/tessaro-office" "$rt/tessaro-office"
[ -f "$rt/Tessaro.ini" ] || cp "$root/db/Tessaro.ini" "$rt/Tessaro.ini"
# The help pages; the manual's source stays in the repository.
for f in "$root/docs"/*; do
  [ "$f" = "$root/docs/manual" ] || cp -rf "$f" "$rt/docs/"
done
# The report templates, one per branch.
mkdir -p "$rt/TemplateReports"
cp -f "$root"/reports/templates/Template*.fods "$rt/TemplateReports/"
[ -f "$rt/data/DictPack.xml" ] || cp "$root/db/DictPack.xml" "$rt/data/DictPack.xml"
if [ ! -f "$rt/data/Data.fdb" ]; then
  bash "$root/db/create_db.sh" "$rt/data/Data.fdb"
fi

# The user manual that "Справка" → "Содержание" opens: produced from its HTML source
# (and the pictures beside it) by the office, only when the source changed since.
manual_src="$root/docs/manual/Руководство_пользователя.html"
manual_doc="$rt/docs/Руководство_пользователя.doc"
make_manual() {
  local office
  office=${TESSARO_OFFICE-$(command -v soffice || command -v libreoffice || true)}
  if [ -z "$office" ]; then
    echo "layout: LibreOffice (soffice) is not installed; the user manual $manual_doc is not produced." >&2
    return 0
  fi
  local work
  work=$(mktemp -d /tmp/tessaro-manual.XXXXXX)
  # The office keeps pictures of an HTML page as links to their files; a copy of the
  # page that carries each picture in itself gives a document that stands alone.
  local src_dir pic line data
  src_dir=$(dirname "$manual_src")
  while IFS= read -r line || [ -n "$line" ]; do
    while [[ $line =~ src=\"([A-Za-z0-9_.-]+\.png)\" ]]; do
      pic=${BASH_REMATCH[1]}
      if [ -f "$src_dir/$pic" ]; then
        data=$(base64 -w0 "$src_dir/$pic")
        line=${line//src=\"$pic\"/src=\"data:image/png;base64,$data\"}
      else
        echo "layout: the manual's picture $src_dir/$pic is missing." >&2
        line=${line//src=\"$pic\"/title=\"$pic\"}
      fi
    done
    printf '%s\n' "$line"
  done < "$manual_src" > "$work/manual.html"
  # A private, throw-away office profile: the user's own is never touched, and a
  # running office of the user does not take the job over.
  if "$office" --headless --norestore "-env:UserInstallation=file://$work/profile" \
       --infilter="HTML (StarWriter)" --convert-to "doc:MS Word 97" \
       --outdir "$work/out" "$work/manual.html" >"$work/office.log" 2>&1 \
     && [ -s "$work/out/manual.doc" ]; then
    mv -f "$work/out/manual.doc" "$manual_doc"
  else
    echo "layout: the office could not produce the user manual $manual_doc:" >&2
    cat "$work/office.log" >&2 || true
  fi
  rm -rf "$work"
}
if [ -f "$manual_src" ]; then
  if [ ! -f "$manual_doc" ] || [ -n "$(find "$(dirname "$manual_src")" -type f -newer "$manual_doc" -print -quit)" ]; then
    make_manual
  fi
fi
