"""Every public name has a docstring, and the type stubs installed with the
package name every one of them."""
import ast
import inspect
import pathlib

import pytest

import tavrine

PACKAGE = pathlib.Path(tavrine.__file__).parent


def public_names(module):
    return [n for n in module.__all__ if n != "__version__"]


def modules():
    import importlib
    found = [tavrine]
    try:
        found.append(importlib.import_module("tavrine.dask"))
    except ImportError:  # dask is optional
        pass
    return found


@pytest.mark.parametrize("module", modules(), ids=lambda m: m.__name__)
def test_every_public_name_and_its_methods_have_a_docstring(module):
    assert inspect.getdoc(module)
    for name in public_names(module):
        value = getattr(module, name)
        assert inspect.getdoc(value), name
        if inspect.isclass(value):
            for member, attribute in vars(value).items():
                if member.startswith("_") and member not in ("__init__", "__getitem__"):
                    continue
                if callable(attribute) or isinstance(attribute, property):
                    assert inspect.getdoc(attribute) or member in ("__init__", "__getitem__"), f"{name}.{member}"


@pytest.mark.parametrize("stub, module", [("__init__.pyi", "tavrine"), ("dask.pyi", "tavrine.dask")])
def test_the_stubs_name_every_public_name(stub, module):
    assert (PACKAGE / "py.typed").exists()
    tree = ast.parse((PACKAGE / stub).read_text())
    declared = {n.name for n in tree.body if isinstance(n, (ast.ClassDef, ast.FunctionDef))}
    declared |= {t.id for n in tree.body if isinstance(n, ast.AnnAssign) for t in [n.target]}
    mod = pytest.importorskip(module)
    assert set(mod.__all__) - declared == set()
