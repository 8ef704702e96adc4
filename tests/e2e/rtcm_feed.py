#!/usr/bin/env python3
"""Writes RTCM 3 corrections to stdout, one epoch a second, for a caster to serve.

Each epoch is a message 1005 (the reference station's antenna position, made up
here: a station near 48.39 N, 123.46 W) and a message 1029 (a short text), each
in its RTCM 3 frame with its CRC-24Q, built by this script from the frame
layout of RTCM 10403. Runs until stdout closes or it is killed."""
import struct
import sys
import time


def crc24q(data):
    crc = 0
    for byte in data:
        crc ^= byte << 16
        for _ in range(8):
            crc <<= 1
            if crc & 0x1000000:
                crc ^= 0x1864CFB
    return crc & 0xFFFFFF


class Bits:
    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, width, number):
        self.value = (self.value << width) | (number & ((1 << width) - 1))
        self.count += width

    def bytes(self):
        pad = (-self.count) % 8
        return (self.value << pad).to_bytes((self.count + pad) // 8, "big")


def frame(payload):
    head = bytes([0xD3, (len(payload) >> 8) & 0x03, len(payload) & 0xFF]) + payload
    return head + crc24q(head).to_bytes(3, "big")


def message_1005():
    b = Bits()
    b.put(12, 1005)
    b.put(12, 42)  # station id
    b.put(6, 0)  # ITRF realisation year
    b.put(1, 1), b.put(1, 0), b.put(1, 0), b.put(1, 0)  # GPS, no GLONASS/Galileo, reference
    b.put(38, -2_341_336_4000)  # ECEF X, 0.1 mm
    b.put(1, 0), b.put(1, 0)
    b.put(38, -3_539_317_6000)  # ECEF Y
    b.put(2, 0)
    b.put(38, 4_745_791_3000)  # ECEF Z
    return b.bytes()


def message_1029(text):
    data = text.encode()
    b = Bits()
    b.put(12, 1029)
    b.put(12, 42)
    b.put(16, 0)  # modified Julian day
    b.put(17, 0)  # seconds of the day
    b.put(7, len(data))  # characters
    b.put(8, len(data))  # code units
    return b.bytes() + data


def main():
    epoch = 0
    out = sys.stdout.buffer
    while True:
        out.write(frame(message_1005()) + frame(message_1029("FIXLOG test epoch %06d" % epoch)))
        out.flush()
        epoch += 1
        time.sleep(1)


if __name__ == "__main__":
    try:
        main()
    except (BrokenPipeError, KeyboardInterrupt):
        pass
