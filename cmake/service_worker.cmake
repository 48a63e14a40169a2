# Writes the site's service worker (cmake -P, after the site is laid out):
# its version the digest of every file it keeps, so that a build that
# changes any of them is a new version.
#   -DSITE=dir -DTEMPLATE=sw.js.in
file(GLOB files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(digests "")
set(SITE_FILES "'./'")
foreach(name IN LISTS files)
  file(SHA256 "${SITE}/${name}" digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND SITE_FILES ", './${name}'")
endforeach()
string(SHA256 whole "${digests}")
string(SUBSTRING "${whole}" 0 16 SITE_VERSION)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
