# shellcheck shell=bash disable=SC2034 # the summaries are the caller's to read
# The state of a server's WAL archiving and of the backups in a pgBackRest
# repository, for `formation.sh check` and `backup.sh info`. Each function
# sets a summary and performance data and hands every problem to the
# `raise <level> <text>` (1 a warning, 2 critical), which keeps the worst
# level and every problem. The caller defines server_psql and
# server_pgbackrest (as the server's user).

level=0 problems=()
# raise <level> <problem>: the check's level is the worst seen.
raise() {
    [ "$1" -gt "$level" ] && level=$1
    problems+=("$2")
}

# How old the oldest WAL segment waiting to be archived, and the last
# backup, may be before a warning and before it is critical (seconds).
archive_warn=300 archive_crit=900
backup_warn=$((26 * 3600)) backup_crit=$((50 * 3600))

# seconds_of <90|90s|15m|26h|2d>: the seconds, or nothing for another text.
seconds_of() {
    local number=${1%[smhd]} unit=${1##*[0-9]}
    [[ $number =~ ^[0-9]{1,7}$ ]] || return 1
    case $unit in
        '' | s) echo "$number" ;;
        m) echo $((number * 60)) ;;
        h) echo $((number * 3600)) ;;
        d) echo $((number * 86400)) ;;
        *) return 1 ;;
    esac
}

# backup_threshold <--archive-warn|--archive-crit|--backup-warn|--backup-crit> <age>
backup_threshold() {
    local seconds
    if ! seconds=$(seconds_of "$2"); then
        echo "$0: $1 takes an age such as 300, 15m, 26h or 2d: $2" >&2
        return 2
    fi
    case $1 in
        --archive-warn) archive_warn=$seconds ;;
        --archive-crit) archive_crit=$seconds ;;
        --backup-warn) backup_warn=$seconds ;;
        --backup-crit) backup_crit=$seconds ;;
    esac
}

# age_text <seconds>
age_text() {
    if [ "$1" -lt 120 ]; then
        echo "$1 s"
    elif [ "$1" -lt 7200 ]; then
        echo "$(($1 / 60)) min"
    else
        echo "$(($1 / 3600)) h $(($1 % 3600 / 60)) min"
    fi
}

# archive_status <socket> <port>: the archiving of the primary there. WAL is
# finished at least every minute while the server writes, so an old last
# archive alone says nothing on a quiet server; what counts is WAL waiting.
archive_status() {
    local row mode last failing failed_wal waiting oldest
    if ! row=$(server_psql -h "$1" -p "$2" -d postgres -F ' ' -c "
            SELECT current_setting('archive_mode'),
                   coalesce(extract(epoch FROM now() - a.last_archived_time)::bigint, -1),
                   a.last_failed_time IS NOT NULL
                       AND (a.last_archived_time IS NULL OR a.last_failed_time > a.last_archived_time),
                   coalesce(a.last_failed_wal, '-'), count(s.name),
                   coalesce(extract(epoch FROM now() - min(s.modification))::bigint, 0)
            FROM pg_stat_archiver a
            LEFT JOIN pg_ls_archive_statusdir() s ON s.name LIKE '%.ready'
            GROUP BY a.last_archived_time, a.last_failed_time, a.last_failed_wal" 2>&1); then
        raise 3 "the server on $1 port $2 does not answer: $(head -n 1 <<<"$row")"
        archive_summary='archiving unknown' archive_perf=''
        return 0
    fi
    read -r mode last failing failed_wal waiting oldest <<<"$row"
    if [ "$mode" = off ]; then
        raise 2 "WAL archiving is off"
    fi
    if [ "$failing" = t ]; then
        raise 1 "archiving fails (last tried: $failed_wal)"
    fi
    if [ "$oldest" -ge "$archive_crit" ]; then
        raise 2 "WAL waits $(age_text "$oldest") to be archived"
    elif [ "$oldest" -ge "$archive_warn" ]; then
        raise 1 "WAL waits $(age_text "$oldest") to be archived"
    fi
    if [ "$last" -lt 0 ]; then
        archive_summary="no WAL archived yet, $waiting waiting"
        last=0
    else
        archive_summary="WAL archived $(age_text "$last") ago, $waiting waiting"
    fi
    archive_perf="archive_age=${last}s;;;0 archive_waiting=$waiting;;;0 archive_oldest_waiting=${oldest}s;$archive_warn;$archive_crit;0"
}

# backup_status <pgbackrest config>: the age of the last backup in the
# repository.
backup_status() {
    local json stop type now
    if [ ! -e "$1" ]; then
        raise 2 "no backups are set up ($1 is missing)"
        backup_summary='no backups' backup_perf=''
        return 0
    fi
    if ! json=$(server_pgbackrest --config="$1" --stanza=veks --output=json info 2>&1) ||
        ! stop=$(jq -er '.[0].backup | max_by(.timestamp.stop) | .timestamp.stop' <<<"$json" 2>/dev/null); then
        raise 2 "the backup repository has no backup: $(jq -r '.[0].status.message // empty' <<<"$json" 2>/dev/null || head -n 1 <<<"$json")"
        backup_summary='no backup' backup_perf=''
        return 0
    fi
    type=$(jq -r '.[0].backup | max_by(.timestamp.stop) | .type' <<<"$json")
    now=$(date +%s)
    local age=$((now - stop))
    if [ "$age" -ge "$backup_crit" ]; then
        raise 2 "the last backup is $(age_text "$age") old"
    elif [ "$age" -ge "$backup_warn" ]; then
        raise 1 "the last backup is $(age_text "$age") old"
    fi
    backup_summary="last backup ($type) $(age_text "$age") ago"
    backup_perf="backup_age=${age}s;$backup_warn;$backup_crit;0"
}
