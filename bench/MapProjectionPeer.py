"""Peer of bench/MapProjectionBench: the map projections of the eight map types with numpy.

Arguments: input file (n first coordinates, then n second coordinates, float64: longitudes and latitudes to
project, or map coordinates to unproject), output file (the n converted first and n second coordinates, float64),
the map type, "project" or "unproject", n, and the pole longitude and latitude. The formulas are those of
RGeographicMap, array-wise: the Mollweide tables come from the same equation rounded to 10 decimals, the
oblique orthographic visibility table from the same horizon trace. Points beyond the oblique orthographic
horizon that project near the centre take the fixed direction (0.01, 0.01), not that of the point before.
"""
import sys

import numpy as np

from peerloop import serve

D2R = 0.017453292519943295
R2D = 57.29577951308232

input_path, output_path = sys.argv[1], sys.argv[2]
kind, direction, n = int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
lon0, lat0 = float(sys.argv[6]), float(sys.argv[7])
data = np.fromfile(input_path, dtype=np.float64, count=2 * n)
first, second = data[:n], data[n:]
sin0, cos0 = np.sin(lat0 * D2R), np.cos(lat0 * D2R)


def mollweide_tables():
    target = np.pi * np.sin(np.arange(180) * 0.5 * D2R)
    theta = np.zeros(180)
    for _ in range(100):
        theta -= (2 * theta + np.sin(2 * theta) - target) / (2 + 2 * np.cos(2 * theta))
    xf = np.round(2 * np.sqrt(2) / np.pi * np.cos(theta) * 1e10) / 1e10
    yf = np.round(np.sqrt(2) * np.sin(theta) * 1e10) / 1e10
    return np.append(xf, [5.6224e-06, 0.0]), np.append(yf, [1.4142135623, 1.4143135623])


XF, YF = mollweide_tables()


def oblique_inverse(x, y):
    r = np.hypot(x, y)
    scale = np.where(r > 0.9999999999, 0.9999999999 / np.maximum(r, 1e-300), 1.0)
    x, y = x * scale, y * scale
    r = np.hypot(x, y)
    h = np.sqrt(np.maximum(0.0, 1 - r * r))
    lat = np.arcsin(np.clip(cos0 * y + sin0 * h, -1, 1)) * R2D
    lon = np.arctan2(x * r, cos0 * r * h - y * sin0 * r) * R2D + lon0
    return lon, lat


def visibility_table():
    k = np.arange(720) * 0.5 * D2R
    lon, lat = oblique_inverse(0.9999999 * np.cos(k), 0.9999999 * np.sin(k))
    table = np.zeros(181)
    np.maximum.at(table, np.clip((lat + 90).astype(np.int64), 0, 180), np.abs(lon - lon0))
    if lat0 >= 0:
        start = int(lat.max() + 90)
        if start <= 180:
            table[max(start, 0):] = 180
    else:
        end = int(lat.min() + 90)
        if end >= 0:
            table[:min(end, 180) + 1] = 180
    return table


V = visibility_table() if kind == 5 else None


def mollweide_factors(lat):
    s = 2 * np.minimum(np.abs(lat), 90.0)
    i = np.minimum(s.astype(np.int64), 180)
    f = s - i
    return XF[i] * (1 - f) + XF[i + 1] * f, YF[i] * (1 - f) + YF[i + 1] * f


def project(lon, lat):
    d = (lon - lon0) * D2R
    if kind == 1:
        c = np.cos(np.maximum(lat, 0.01) * D2R)
        return np.sin(d) * c, -np.cos(d) * c
    if kind == 3:
        c = np.cos(np.minimum(lat, -0.01) * D2R)
        return np.sin(d) * c, np.cos(d) * c
    if kind == 2:
        dc = np.clip(lon - lon0, -89.99, 89.99) * D2R
        return np.sin(dc) * np.cos(lat * D2R), np.sin(lat * D2R)
    if kind == 4:
        fx, fy = mollweide_factors(lat)
        return fx * (np.clip(lon - lon0, -179.99, 179.99) * D2R), np.where(lat < 0, -fy, fy)
    if kind == 5:
        band = lat + 90
        inside = (lat >= -90) & (lat <= 90)
        j = np.clip(band, 0, 180).astype(np.int64)
        h = V[j] + np.where(j <= 179, (V[np.minimum(j + 1, 180)] - V[j]) * (band - j), 0.0)
        h = np.where(inside, h, 0.0)
        cos_lat = np.cos(lat * D2R)
        x = cos_lat * np.sin(d)
        y = cos0 * np.sin(lat * D2R) - sin0 * cos_lat * np.cos(d)
        beyond = (h < 180) & ((h == 0) | (np.abs(lon - lon0) > h))
        small = beyond & (np.hypot(x, y) < 0.01)
        x = np.where(small, 0.01, x)
        y = np.where(small, 0.01, y)
        r = np.where(beyond, np.maximum(np.hypot(x, y), 0.001), 1.0)
        return x / r, y / r
    if kind == 6:
        # The sphere turned a quarter about the axis through the centre, drawn as the Mollweide map.
        cos_lat = np.cos(lat * D2R)
        px, py, pz = cos_lat * np.cos(d), cos_lat * np.sin(d), np.sin(lat * D2R)
        u = np.arctan2(py, np.sqrt(px * px + pz * pz)) * R2D
        v = np.arctan2(pz, px)
        fx, fy = mollweide_factors(u)
        return np.where(u < 0, -fy, fy), fx * v
    if kind == 7:
        return d, np.log(np.tan(np.clip(lat, -89.9, 89.9) * D2R / 2 + np.pi / 4))
    return lon.copy(), lat.copy()


def pulled(x, y, r, limit):
    scale = np.where(r > limit, limit / np.maximum(r, 1e-300), 1.0)
    return x * scale, y * scale


def unproject(x, y):
    if kind in (1, 3):
        x, y = pulled(x, y, np.hypot(x, y), 0.999999)
        tiny = np.hypot(x, y) < 1e-6
        x = np.where(tiny, 0.0, x)
        y = np.where(tiny, 1e-6, y)
        north = 1.0 if kind == 1 else -1.0
        d = np.arctan2(x, -north * y)
        c = np.where(np.abs(d) < 0.5, -north * y / np.cos(d), x / np.sin(d))
        return d * R2D + lon0, north * np.arccos(np.clip(c, -1, 1)) * R2D
    if kind == 2:
        x, y = pulled(x, y, np.hypot(x, y), 0.999999)
        p = np.arcsin(np.clip(y, -1, 1))
        return np.arcsin(np.clip(x / np.cos(p), -1, 1)) * R2D + lon0, p * R2D
    if kind == 5:
        return oblique_inverse(x, y)
    if kind == 4:
        x, y = pulled(x, y, np.sqrt(x * x / 8 + y * y / 2), 0.999999)
        theta = np.arcsin(np.clip(y * 0.7071068, -1, 1))
        lat = np.arcsin(np.clip((2 * theta + np.sin(2 * theta)) * 0.318309886, -1, 1)) * R2D
        return x * 1.1107207 / np.cos(theta) * R2D + lon0, lat
    if kind == 6:
        s = np.sqrt(x * x / 2 + y * y / 8)
        scale = np.where(s > 1 + 1e-9, 1 / np.maximum(s, 1e-300), 1.0)
        x, y = x * scale, y * scale
        a = np.abs(x)
        i = np.clip(np.searchsorted(YF[:181], a, side="right") - 1, 0, 179)
        u = np.where(a < YF[180], (i + (a - YF[i]) / (YF[i + 1] - YF[i])) / 2, 90.0)
        fx, _ = mollweide_factors(u)
        v = np.clip(y / fx, -np.pi, np.pi)
        u = np.where(x < 0, -u, u)
        cos_u = np.cos(u * D2R)
        px, py, pz = cos_u * np.cos(v), np.sin(u * D2R), cos_u * np.sin(v)
        return np.arctan2(py, px) * R2D + lon0, np.arctan2(pz, np.sqrt(px * px + py * py)) * R2D
    if kind == 7:
        return x * R2D + lon0, np.arctan(np.sinh(np.clip(y, -7, 7))) * R2D
    return x.copy(), y.copy()


convert = project if direction == "project" else unproject


def compute():
    return convert(first, second)


def write(result):
    np.concatenate(result).tofile(output_path)


serve(compute, write)
