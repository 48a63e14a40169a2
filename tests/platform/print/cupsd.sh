# A print server of the test's own: cupsd on a socket in a scratch
# directory, with its configuration, spool and logs there too. Sourced.
#   start_cupsd DIR   starts it and exports CUPS_SERVER; returns 1 when it
#                     cannot start (the reason is in $cupsd_reason)
#   stop_cupsd        stops it; safe to call twice

cupsd_pid=""
cupsd_dir=""
cupsd_reason=""

start_cupsd() {
  cupsd_dir=$1
  local etc=$cupsd_dir/etc
  if ! command -v cupsd >/dev/null; then
    cupsd_reason="cupsd is not installed (Debian package cups)"
    return 1
  fi
  if [[ $(id -u) != 0 ]]; then
    cupsd_reason="the print server's filters and the PDF printer need root"
    return 1
  fi
  mkdir -p "$etc/ppd" "$cupsd_dir/spool/tmp" "$cupsd_dir/cache" \
    "$cupsd_dir/state/certs" "$cupsd_dir/log" "$cupsd_dir/out"
  cat >"$etc/cupsd.conf" <<CONF
Listen $cupsd_dir/cups.sock
LogLevel info
DefaultAuthType None
Browsing Off
WebInterface No
MaxJobs 0
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$etc/cups-files.conf" <<CONF
ServerRoot $etc
RequestRoot $cupsd_dir/spool
TempDir $cupsd_dir/spool/tmp
CacheDir $cupsd_dir/cache
StateDir $cupsd_dir/state
ErrorLog $cupsd_dir/log/error_log
AccessLog $cupsd_dir/log/access_log
PageLog $cupsd_dir/log/page_log
Printcap $cupsd_dir/printcap
FileDevice Yes
Sandboxing Relaxed
Group lp
SystemGroup root
CONF
  # The PDF printer's own settings: its files go to the scratch directory,
  # named after their jobs' titles as by default. It reads them from
  # /etc/cups alone, so the server runs in a mount namespace of its own
  # where /etc/cups is this directory's.
  cat >"$etc/cups-pdf.conf" <<CONF
Out $cupsd_dir/out
AnonDirName $cupsd_dir/out
Spool $cupsd_dir/spool/cups-pdf
Log $cupsd_dir/log
CONF
  # Filters run as lp and write here.
  chgrp -R lp "$cupsd_dir/spool" "$cupsd_dir/cache" "$cupsd_dir/out"
  chmod 1777 "$cupsd_dir/spool/tmp"
  chmod 0775 "$cupsd_dir/spool" "$cupsd_dir/cache"
  chmod 0777 "$cupsd_dir/out"
  chmod 0755 "$cupsd_dir"
  if ! unshare --mount --propagation private true 2>/dev/null; then
    cupsd_reason="no mount namespace of its own can be made here"
    return 1
  fi
  unshare --mount --propagation private sh -c \
    'mount --bind "$1" /etc/cups && exec cupsd -f -c "$1/cupsd.conf" -s "$1/cups-files.conf"' \
    sh "$etc" >"$cupsd_dir/log/stdout" 2>&1 &
  cupsd_pid=$!
  export CUPS_SERVER=$cupsd_dir/cups.sock
  local i
  for ((i = 0; i < 100; i++)); do
    if lpstat -r 2>/dev/null | grep -q "is running"; then return 0; fi
    if ! kill -0 "$cupsd_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  cupsd_reason="cupsd did not start: $(tail -n 3 "$cupsd_dir/log/error_log" \
    "$cupsd_dir/log/stdout" 2>/dev/null | tr '\n' ' ')"
  stop_cupsd
  return 1
}

stop_cupsd() {
  if [[ -n $cupsd_pid ]]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  cupsd_pid=""
}
