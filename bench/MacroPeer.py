"""Peer of bench/MacroBench: a postfix macro program run with numpy over whole arrays, with the missing-value
and flag rules of RMacro::evaluate.

Arguments: input file (count values of each of inputs #1 to #3 as float64, then count flags of each as int8),
output file (count values as float64, then count flags as int8), count, good flag, missing flag, program.

A missing operand (-1e10) gives a missing result with the missing flag, else the result carries the larger of
the operand flags; a comparison or logical operator with a missing operand, a division by 0, and sqrt or ln
outside their domains fail the sample: it gets the missing value and flag. Constants have the good flag.
"""
import sys

import numpy as np

from peerloop import serve

MISSING = -1e10

input_path, output_path = sys.argv[1], sys.argv[2]
count, good_flag, missing_flag = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
program = sys.argv[6].split()
values = np.fromfile(input_path, dtype=np.float64, count=3 * count)
flags = np.fromfile(input_path, dtype=np.int8, offset=3 * count * 8, count=3 * count)
inputs = [(values[k * count:(k + 1) * count], flags[k * count:(k + 1) * count]) for k in range(3)]

# np.power rather than the ** operator, which turns a power of 0.5 into a square root (other results at -0, -inf).
BINARY = {
    "+": np.add, "-": np.subtract, "*": np.multiply, "/": np.divide, "**": np.power, "^": np.power,
    "min": lambda a, b: np.where(a < b, a, b), "max": lambda a, b: np.where(b > a, b, a),
    "==": np.equal, "<=": np.less_equal, ">=": np.greater_equal, "!=": np.not_equal, "<": np.less,
    ">": np.greater, "&": lambda a, b: (a != 0) & (b != 0), "|": lambda a, b: (a != 0) | (b != 0),
}
FAIL_ON_MISSING = {"==", "<=", ">=", "!=", "<", ">", "&", "|"}
UNARY = {
    "exp": np.exp, "ln": np.log, "sqrt": np.sqrt, "sin": np.sin, "cos": np.cos, "abs": np.abs,
    "floor": np.floor, "ceil": np.ceil, "tan": np.tan, "arctan": np.arctan,
}
DOMAIN_FAILS = {"ln": lambda x: x <= 0, "sqrt": lambda x: x < 0}


def fresh(result, dtype):
    """A whole array that this evaluation may change in place: a new ufunc result as it is, else a copy."""
    if isinstance(result, np.ndarray) and result.shape == (count,) and result.base is None:
        return result.astype(dtype, copy=False)
    return np.array(np.broadcast_to(result, (count,)), dtype=dtype)


def evaluate():
    failed = np.zeros(count, dtype=bool)
    stack = []
    for token in program:
        if token.startswith("#"):
            stack.append(inputs[int(token[1:]) - 1])
        elif token in BINARY:
            b, b_flags = stack.pop()
            a, a_flags = stack.pop()
            missing = np.equal(a, MISSING)
            missing |= np.equal(b, MISSING)
            result = fresh(BINARY[token](a, b), np.float64)
            flags = fresh(np.maximum(a_flags, b_flags), np.int8)
            if token in FAIL_ON_MISSING:
                failed |= missing
            elif token == "/":
                failed |= ~missing & (b == 0)
            np.copyto(result, MISSING, where=missing)
            np.copyto(flags, np.int8(missing_flag), where=missing)
            stack.append((result, flags))
        elif token in UNARY:
            x, x_flags = stack.pop()
            missing = np.equal(x, MISSING)
            result = fresh(UNARY[token](x), np.float64)
            flags = fresh(x_flags, np.int8)
            if token in DOMAIN_FAILS:
                failed |= ~missing & DOMAIN_FAILS[token](x)
            np.copyto(result, MISSING, where=missing)
            np.copyto(flags, np.int8(missing_flag), where=missing)
            stack.append((result, flags))
        else:
            stack.append((np.float64(float(token)), np.int8(good_flag)))
    result, flags = stack.pop()
    result = fresh(result, np.float64)
    flags = fresh(flags, np.int8)
    np.copyto(result, MISSING, where=failed)
    np.copyto(flags, np.int8(missing_flag), where=failed)
    return result, flags


def write(result):
    with open(output_path, "wb") as out:
        result[0].tofile(out)
        result[1].tofile(out)


with np.errstate(all="ignore"):
    serve(evaluate, write)
