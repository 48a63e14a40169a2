# Writes the site's service worker (cmake -P, after the site is laid out
# and named): the list of the files it keeps, each with the SHA-256 of its
# contents (the page as ./), and its version the digest of that list, so
# that a build that changes any file is a new version, and the new worker
# fetches only the files whose digests changed.
#   -DSITE=dir -DTEMPLATE=sw.js.in
file(GLOB files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js index.html)
list(SORT files)
file(SHA256 "${SITE}/index.html" digest)
set(entries "['./', '${digest}']")
foreach(name IN LISTS files)
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND entries ",\n  ['${name}', '${digest}']")
endforeach()
set(SITE_FILES "${entries}")
string(SHA256 whole "${entries}")
string(SUBSTRING "${whole}" 0 16 SITE_VERSION)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
