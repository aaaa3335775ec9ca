#!/usr/bin/python3
"""OpenCV on the same pixels as pixels_bench, and the table of ratios.

    opencv_peers.py --pixels photo.ppm --ours pixels_bench.json

The photo is taken as 4-channel BGRA, the byte layout of the program's pictures, so
both sides move the same bytes. Each OpenCV figure is the median of several runs
into a destination allocated beforehand, as the program reuses its pictures.
"""
import argparse
import json
import statistics
import time

import cv2
import numpy as np

REPEATS = 15


def median_ms(work):
    work()
    times = []
    for _ in range(REPEATS):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1e3


def opencv_times(photo):
    height, width = photo.shape[:2]
    times = {}

    def area(src, size):
        dst = np.empty((size[1], size[0], 4), np.uint8)
        return median_ms(lambda: cv2.resize(src, size, dst=dst, interpolation=cv2.INTER_AREA))

    # The same sizes as the program's zoom: Round(size * percent / 100).
    for percent in (50, 33, 7):
        size = (round(width * percent / 100), round(height * percent / 100))
        times[f"zoom{percent}"] = area(photo, size)
    left = (width - 3000) // 2
    times["crop"] = area(photo[:4000, left:left + 3000], (240, 320))
    turned = np.empty((width, height, 4), np.uint8)
    times["left"] = median_ms(lambda: cv2.rotate(photo, cv2.ROTATE_90_COUNTERCLOCKWISE, dst=turned))
    times["right"] = median_ms(lambda: cv2.rotate(photo, cv2.ROTATE_90_CLOCKWISE, dst=turned))
    return times


def our_times(path):
    with open(path) as f:
        report = json.load(f)
    times = {}
    for run in report["benchmarks"]:
        if run.get("aggregate_name", "median") != "median":
            continue
        scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[run["time_unit"]]
        times[run["run_name"].removesuffix("/real_time")] = run["real_time"] * scale
    return times


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pixels", required=True, help="the photo, decoded, as a PPM file")
    parser.add_argument("--ours", required=True, help="pixels_bench's JSON output")
    args = parser.parse_args()

    photo = cv2.cvtColor(cv2.imread(args.pixels, cv2.IMREAD_COLOR), cv2.COLOR_BGR2BGRA)
    peer = opencv_times(photo)
    ours = our_times(args.ours)
    copy = ours["CopyPhoto"]

    rows = [
        ("zoom to 50 %", ours["ZoomTo/50"], "cv2.resize INTER_AREA", peer["zoom50"], 1.0),
        ("zoom to 33 %", ours["ZoomTo/33"], "cv2.resize INTER_AREA", peer["zoom33"], 0.5),
        ("zoom to 7 %", ours["ZoomTo/7"], "cv2.resize INTER_AREA", peer["zoom7"], 0.5),
        ("3000x4000 crop to 240x320", ours["CropToTarget"], "cv2.resize INTER_AREA", peer["crop"], 0.5),
        ("zoom step 100 -> 95 %", ours["ZoomStep/100/95"], "memcpy of the photo", copy, None),
        ("zoom step 50 -> 45 %", ours["ZoomStep/50/45"], "memcpy of the photo", copy, None),
        ("turn left", ours["Turn/Left"], "memcpy of the photo", copy, None),
        ("turn left", ours["Turn/Left"], "cv2.rotate", peer["left"], 0.5),
        ("turn right", ours["Turn/Right"], "memcpy of the photo", copy, None),
        ("turn right", ours["Turn/Right"], "cv2.rotate", peer["right"], 0.5),
    ]
    print(f"photo {photo.shape[1]} x {photo.shape[0]}, 4 bytes a pixel; times are medians in ms\n")
    print(f"{'work':<27} {'ours':>8}   {'against':<22} {'theirs':>8} {'ratio':>7}  goal")
    for work, mine, against, theirs, goal in rows:
        verdict = "" if goal is None else f"<= {goal:.1f} " + ("met" if mine / theirs <= goal else "MISSED")
        print(f"{work:<27} {mine:8.2f}   {against:<22} {theirs:8.2f} {mine / theirs:7.2f}  {verdict}")


if __name__ == "__main__":
    main()
