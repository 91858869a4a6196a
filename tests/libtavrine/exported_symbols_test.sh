#!/usr/bin/env bash
# The shared library exports its public classes and nothing of the internal
# libraries linked into it. Usage: exported_symbols_test.sh LIBRARY
# A Windows DLL's export table is read with the cross tool chain's objdump.
set -euo pipefail
library=$1
if [[ $library == *.dll ]]; then
  exported=$(x86_64-w64-mingw32-objdump -p "$library" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' |
    x86_64-w64-mingw32-c++filt)
else
  exported=$(nm -DC --defined-only "$library" | cut -c20- | sed 's/^[A-Za-z] //')
fi
[ -n "$exported" ] || { echo "no symbol exported"; exit 1; }
public='^(typeinfo (name )?for |vtable for )?tavrine::(Reader|Selection|write_index|Error|OpenError|IncompleteFileError|Cancelled|PointBuffers|value_size|convert|output_name_clash|inputs_refusal|InputList|InputFinder|read_header_summary|summary_report|summarize|precision_values|form_values|separator_values|line_end_values|parse_string_values|parse_symbol_values|option_value_refusal|threads_refusal|printable_text|path_from_name|name_from_path|name_refusal|open_file|make_folders|version|program::|point_units|sample_points|write_whole_file|WholeFileResult)\b'
# Instances of the standard library's templates that the compiler emits as
# unique symbols stay visible whatever the visibility; a function template's
# instance is shown after its return type ("void std::__detail::...").
stray=$(printf '%s\n' "$exported" | grep -Ev "$public" | grep -Ev '^([^(]* )?std::' || true)
if [ -n "$stray" ]; then
  echo "exported beyond the public interface:"
  printf '%s\n' "$stray"
  exit 1
fi
for name in 'tavrine::Reader::open' 'tavrine::Reader::read' 'typeinfo for tavrine::IncompleteFileError' 'tavrine::convert'; do
  printf '%s\n' "$exported" | grep -qF "$name" || { echo "not exported: $name"; exit 1; }
done
