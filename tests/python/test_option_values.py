"""The option values come from the library's one vocabulary, as the command
line's --values lists them, and convert() documents and checks them."""
import pytest

import tavrine


@pytest.mark.parametrize("option", ["precision", "force", "separator", "parse"])
def test_the_values_are_those_the_command_line_lists(cli, option):
    status, text, _ = cli("--values", option)
    assert status == 0
    names = [v.name for v in tavrine.option_values(option)]
    assert names == text.split()
    for name in names:
        assert f'"{name}"' in tavrine.convert.__doc__
    assert all(isinstance(v, tavrine.OptionValue) and v.label for v in tavrine.option_values(option))


def test_the_line_ends_are_those_the_command_line_lists(cli):
    status, text, _ = cli("--values", "line-end")
    assert status == 0
    names = [v.name for v in tavrine.option_values("line_end")]
    assert names == text.split() == ["crlf", "lf"]
    for name in names:
        assert f'"{name}"' in tavrine.convert.__doc__


def test_an_unknown_option_is_refused():
    with pytest.raises(ValueError, match="no option named"):
        tavrine.option_values("colour")
    assert [v.name for v in tavrine.option_values("parse_symbol")][:3] == ["x", "y", "z"]
