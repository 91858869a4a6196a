#!/usr/bin/env bash
# Runs the job-array script on a one-node Slurm cluster started here, in a
# temporary folder (its own munge key and socket, its own slurm.conf and
# ports), over a folder of generated LAS and KVR tiles, and compares every
# output with the one a local tavrine run makes. Stops exactly the daemons it
# started. Exits non-zero on any difference.
#
# Run as root on Debian 12 (installs slurm-wlm and munge when missing):
#     bash scripts/cluster/test-slurm.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$(pwd)

tiles=13  # not a multiple of the array size: the shares differ by one
array=0-3

# --- what it needs -----------------------------------------------------------
missing=()
for p in slurm-wlm munge python3; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f build/build.ninja ]; then
  bash scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build --target tavrine tavrine_make_tiles >/dev/null
export TAVRINE=$repo/build/tavrine

# --- the cluster -------------------------------------------------------------
tmp=$(mktemp -d /tmp/tavrine-slurm.XXXXXX)
chmod 700 "$tmp"
pids=()
job_ids=()

stop_cluster() {
  local status=$?
  export SLURM_CONF=$tmp/slurm.conf
  if [ ${#job_ids[@]} -gt 0 ]; then scancel "${job_ids[@]}" 2>/dev/null || true; fi
  # Last started, first stopped: slurmd, slurmctld, munged.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    for log in "$tmp"/*.log; do
      [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
    echo "test-slurm: FAILED" >&2
  fi
  rm -rf "$tmp"
  exit "$status"
}
trap stop_cluster EXIT
trap 'exit 1' INT TERM

# Two free ports on the loopback interface.
read -r ctld_port slurmd_port < <(python3 -c '
import socket
socks = [socket.socket() for _ in range(2)]
for s in socks: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in socks))')

user=$(id -un)
host=$(hostname -s)
mkdir -p "$tmp/munge" "$tmp/state" "$tmp/spool" "$tmp/work"

mungekey --create --keyfile="$tmp/munge/munge.key"
chmod 600 "$tmp/munge/munge.key"
munged --foreground --force --socket="$tmp/munge/socket" --key-file="$tmp/munge/munge.key" \
  --pid-file="$tmp/munge/munged.pid" --seed-file="$tmp/munge/munged.seed" --log-file="$tmp/munged.log" \
  >>"$tmp/munged.log" 2>&1 &
pids+=($!)

# The node as slurmd sees this machine (CPUs, memory), reached on loopback.
node=$(slurmd -C | head -n 1)
cat >"$tmp/slurm.conf" <<EOF
ClusterName=tavrinetest
SlurmctldHost=$host(127.0.0.1)
SlurmUser=$user
SlurmdUser=$user
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/munge/socket
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$tmp/slurm.conf

# Wait (bounded) until munged answers.
for _ in $(seq 100); do
  if munge --socket="$tmp/munge/socket" -n </dev/null >/dev/null 2>&1; then break; fi
  sleep 0.1
done
munge --socket="$tmp/munge/socket" -n </dev/null >/dev/null

slurmctld -D -f "$tmp/slurm.conf" >>"$tmp/slurmctld.log" 2>&1 &
pids+=($!)
slurmd -D -f "$tmp/slurm.conf" >>"$tmp/slurmd.log" 2>&1 &
pids+=($!)

# Wait (bounded) until the node is ready for jobs.
state=
for _ in $(seq 120); do
  state=$(sinfo -h -N -o %t 2>/dev/null || true)
  [ "$state" = idle ] && break
  sleep 0.5
done
if [ "$state" != idle ]; then
  echo "test-slurm: the node did not become idle (state '$state')" >&2
  exit 1
fi

# --- the batch ---------------------------------------------------------------
cd "$tmp/work"
"$repo/build/tavrine_make_tiles" survey "$tiles"
find survey -type f | sort >tiles.txt
options=(--precision mm --separator space)

# Submits the job array over LIST with outputs into OUT (and any further
# tavrine options) and waits for it; its status is the highest exit status of
# its tasks.
run_array() {
  local list=$1 out=$2 status=0
  shift 2
  timeout 300 sbatch --wait --array="$array" --output="$tmp/work/logs/$out-%A_%a.log" --chdir="$tmp/work" \
    "$repo/scripts/cluster/tavrine-array.sbatch" "$list" -o "$out" "${options[@]}" "$@" >sbatch.out || status=$?
  job_ids+=("$(grep -o "[0-9][0-9]*" sbatch.out | head -n 1 || true)")
  return "$status"
}
mkdir -p logs

# The array script runs the program --quiet, which says nothing of a file
# that converted well; for the first array the program stands behind one
# that drops that option, so that each task's log names the files it took.
saying=$tmp/tavrine-saying
cat >"$saying" <<'EOF'
#!/usr/bin/env bash
args=()
for arg in "$@"; do [ "$arg" = --quiet ] || args+=("$arg"); done
exec "$TAVRINE_ITSELF" "${args[@]}"
EOF
chmod 755 "$saying"

cluster_status=0
# Exported, not set before the call: sbatch hands the tasks the environment
# it was started with, and a function's temporary assignments do not reach it.
export TAVRINE_ITSELF=$TAVRINE TAVRINE=$saying
run_array tiles.txt cluster || cluster_status=$?
export TAVRINE=$TAVRINE_ITSELF
echo "job array: status $cluster_status"
if [ "$cluster_status" -ne 0 ]; then
  echo "test-slurm: the job array failed" >&2
  cat logs/cluster-*.log >&2 || true
  exit 1
fi

"$TAVRINE" --quiet -o local "${options[@]}" --files-from tiles.txt 2>local.err
outputs=$(find local -type f | wc -l)
if [ "$outputs" -ne "$tiles" ]; then
  echo "test-slurm: the local run wrote $outputs outputs for $tiles tiles" >&2
  exit 1
fi
if ! diff -r local cluster; then
  echo "test-slurm: the cluster's outputs differ from the local run's" >&2
  exit 1
fi
# Each task wrote its share: the array's logs name every tile once.
converted=$(cat logs/cluster-*.log | grep -c "^unzipping '")
if [ "$converted" -ne "$tiles" ]; then
  echo "test-slurm: the tasks converted $converted files for $tiles tiles" >&2
  exit 1
fi

# A list naming a missing file: that task fails, and so does the job (the
# highest status of its tasks), while the others convert their files.
{ echo missing.las; cat tiles.txt; } >with-missing.txt
missing_status=0
run_array with-missing.txt partial || missing_status=$?
if [ "$missing_status" -ne 1 ]; then
  echo "test-slurm: a job with a missing file ended with status $missing_status, not 1" >&2
  exit 1
fi
if ! diff -r local partial; then
  echo "test-slurm: the outputs beside a missing file differ from the local run's" >&2
  exit 1
fi

# A list of NUL-ended names, shared out by the same rule.
find survey -type f -print0 | sort -z >tiles.lst
null_status=0
run_array tiles.lst null --null || null_status=$?
if [ "$null_status" -ne 0 ] || ! diff -r local null; then
  echo "test-slurm: a NUL-separated list (status $null_status) did not give the local run's outputs" >&2
  exit 1
fi

# A line holding a NUL byte names no file: its task fails, nothing is written
# for it, and the other lines convert.
{ printf 'survey/x\0y.las\n'; cat tiles.txt; } >with-nul.txt
nul_status=0
run_array with-nul.txt nul || nul_status=$?
if [ "$nul_status" -ne 1 ] || ! diff -r local nul; then
  echo "test-slurm: a line holding a NUL byte ended with status $nul_status or changed the outputs" >&2
  exit 1
fi
if ! grep -q "holds a NUL byte" logs/nul-*.log; then
  echo "test-slurm: the line holding a NUL byte was not reported" >&2
  exit 1
fi

echo "test-slurm: $tiles tiles, array $array: the cluster's outputs equal the local run's"
