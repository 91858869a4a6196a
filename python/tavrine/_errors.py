"""The exceptions and the warning category of the module."""

from ._tavrine import Error

Error.__doc__ = """A file that is no LAS or KVR file this module reads, or a read it refuses.

The message is the command line's ("ERROR: wrong file signature 'LASX'").
A subclass of RuntimeError.
"""


class IncompleteFileError(Error):
    """The file's points ended early (a cut or damaged file).

    Attributes:
        points: the points read before the end, as the call would have
            returned them (a structured array, or (N, 3) rows for xyz).

    The message is the command line's ("WARNING: end-of-file after 15 of 24
    points"). It survives pickle with its points.
    """

    def __init__(self, message, points):
        super().__init__(message)
        self.points = points

    def __reduce__(self):
        # As pickle (and multiprocessing) rebuild it: by the arguments of
        # __init__, where the base rebuilds from the message alone.
        return type(self), (self.args[0], self.points), self.__dict__


class TavrineWarning(UserWarning):
    """What the reader says about a file that it reads all the same.

    Each line the command line would print for the file (a point size too
    small for its format, a scale factor of zero, ...) is warned once per
    opened file, with the command line's words.
    """


for _public in (IncompleteFileError, TavrineWarning):
    _public.__module__ = "tavrine"
