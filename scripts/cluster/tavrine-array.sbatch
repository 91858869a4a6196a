#!/usr/bin/env bash
#SBATCH --job-name=tavrine
#SBATCH --output=tavrine-%A_%a.log
#SBATCH --cpus-per-task=1
#
# Converts the files of a list with a Slurm job array: task k of n converts
# lines k, k+n, k+2n, ... of the list (counting from 0), so the tasks share
# the work evenly whatever the order of the list. Options after LIST go to
# tavrine unchanged; the task's exit status is tavrine's (0 every file
# converted, 1 a file failed, 2 a usage error or an output name clash).
#
#     find /survey -iname '*.las' -o -iname '*.kvr' > tiles.txt
#     sbatch --array=0-15 scripts/cluster/tavrine-array.sbatch tiles.txt -o /scratch/text --force txt
#
# tavrine is taken from $TAVRINE, else from PATH (sbatch passes the
# submitting shell's environment on). The array must be a range with step 1
# or a constant step (0-15, 1-64, 0-30:2); a task with no line of its own
# converts nothing and succeeds. Each task refuses output name clashes among
# its own files only: with --output-dir, the list's file names must differ.
# With --null (or -0) among the options, the list's names end in NUL bytes,
# as find -print0 writes them; without it a line holding a NUL byte reaches
# tavrine as it is, which refuses it and fails the task.
#
#     find /survey -iname '*.las' -print0 > tiles.lst
#     sbatch --array=0-15 scripts/cluster/tavrine-array.sbatch tiles.lst --null -o /scratch/text
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: sbatch --array=0-N $0 LIST [tavrine options]" >&2
  exit 2
fi
list=$1
shift
if [ ! -r "$list" ]; then
  echo "tavrine-array: cannot read the list '$list'" >&2
  exit 2
fi

: "${SLURM_ARRAY_TASK_ID:?not a job array task: submit with sbatch --array=0-N}"
tasks=${SLURM_ARRAY_TASK_COUNT:?not a job array task: submit with sbatch --array=0-N}
first=${SLURM_ARRAY_TASK_MIN:-0}
step=${SLURM_ARRAY_TASK_STEP:-1}
index=$(( (SLURM_ARRAY_TASK_ID - first) / step ))

separator='\n'
for option in "$@"; do
  case "$option" in --null | -0) separator='\0' ;; esac
done

exec "${TAVRINE:-tavrine}" --quiet "$@" --files-from <(awk -v n="$tasks" -v k="$index" -v RS="$separator" \
  -v ORS="$separator" '(NR - 1) % n == k' "$list")
