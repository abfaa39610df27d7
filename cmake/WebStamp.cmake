# Writes the service worker's cache name from the site's files, so every build
# with different files gets a cache of its own.
file(READ "${SITE}/sw.js" sw)
set(all "")
foreach(f bayline.js bayline.wasm bayline.data index.html manifest.webmanifest icon.svg)
  file(MD5 "${SITE}/${f}" h)
  string(APPEND all "${h}")
endforeach()
string(MD5 stamp "${all}")
string(SUBSTRING "${stamp}" 0 12 stamp)
string(REGEX REPLACE "const BUILD = \"[^\"]*\";" "const BUILD = \"${stamp}\";" sw "${sw}")
file(WRITE "${SITE}/sw.js" "${sw}")
