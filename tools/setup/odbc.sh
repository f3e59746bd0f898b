# shellcheck shell=bash
# The ODBC data source of the program's database. Sourced by ./run, ./test,
# the benchmarks and the scripts that set up a central database.

# odbc_data_source <name> <server> <port> <database> <login> [<sslmode>]: its section of
# odbc.ini. The driver's own logs stay off: they would hold the parameters of
# every call, passwords included, and Debian turns one of them on. A server
# reached over the network is reached with TLS only, and only when its
# certificate is signed by the root certificate the workstation holds
# (~/.postgresql/root.crt) for that very name, unless <sslmode> says
# otherwise; a Unix socket (a path) needs no TLS.
# Several servers (host1,host2 and port1,port2) are the nodes of a formation
# that fails over: psqlODBC's own fields hold one server and a short port, so
# the nodes go to libpq through pqopt, which tries them in turn and keeps the
# one that accepts writes.
odbc_data_source() {
    local address
    if [[ $2 == *,* ]]; then
        address="pqopt       = host=$2 port=$3 target_session_attrs=read-write connect_timeout=5"
    else
        address="Servername  = $2"$'\n'"Port        = $3"
    fi
    cat <<INI
[$1]
Description = Loading rack database
Driver      = PostgreSQL Unicode
$address
Database    = $4
Username    = $5
Debug       = 0
CommLog     = 0
INI
    case $2 in
        /*) ;;
        *) echo "SSLmode     = ${6:-verify-full}" ;;
    esac
}

# write_odbc_config <folder> <socket dir> <database> <login>: the data source
# to_VEKS of a private cluster in <folder>/odbc.ini and the driver in
# <folder>/odbcinst.ini, for ODBCINI and ODBCSYSINI.
write_odbc_config() {
    local folder=$1 socket=$2 database=$3 login=$4
    # shellcheck disable=SC2154 # veks_db_port: set by cluster.sh, sourced before
    odbc_data_source to_VEKS "$socket" "$veks_db_port" "$database" "$login" >"$folder/odbc.ini"
    cat >"$folder/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description = PostgreSQL ODBC driver (Unicode version)
Driver      = psqlodbcw.so
Debug       = 0
CommLog     = 0
INI
}
