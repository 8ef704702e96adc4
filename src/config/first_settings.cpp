#include "config/first_settings.h"

#include <cstdlib>

namespace fixlog {

namespace {

// Each value, then the line that describes it (which must hold no comma).
struct Item {
  const char* value;
  const char* description;
};

}  // namespace

std::string firstConfigText(const std::string& hourOffset) {
  const Item items[] = {
      {"FIXLOG 3.5", "Reserved: any text"},
      {"(reserved)", "Reserved: any text"},
      {"COM1", "Serial port: COM1 or COM2 (mapped to a device in FIXLOG.DEV)"},
      {"\",CS0,DS0\"",
       "Extra serial options in double quotes and led by a comma (or an empty line)"},
      {"4800",
       "Serial speed in bits per second: 4800 for most receivers (9600 or 38400 for others)"},
      {"0", "Interval mode: 0 doubles the sampling interval (one record every N fixes)"},
      {"30", "Minutes between data files (0 never rotates)"},
      {"Y", "Automatic recovery after a device error: Y continues in the next file"},
      {"Y", "Sound: Y for a tone with every record"},
      {"0", "NMEA mode: 0 for Standard and anything else for Custom"},
      {hourOffset.c_str(), "Hours added to the receiver UTC time to give local time (5.5 is 5:30)"},
  };
  std::string text;
  for (const Item& item : items) {
    text += std::string(item.value) + "\r\n" + item.description + "\r\n";
  }
  return text;
}

std::string firstDeviceText(const std::string& device) {
  return "# How FIXLOG reaches this machine's devices. KEY = VALUE; a '#' at the start of a\n"
         "# line or after a blank starts a comment.\n"
         "# COM1 and COM2: the serial device of each port: a USB receiver's name under\n"
         "# /dev/serial/by-id/ (it stays the same in any socket), /dev/ttyUSB0 or\n"
         "# /dev/ttyACM0; or tcp://HOST:PORT, gpsd://HOST for a receiver on the network.\n"
         "COM1 = " +
         device +
         "\n"
         "COM2 = /dev/ttyS1\n"
         "# CLOCK: program (FIXLOG keeps its own clock), system (also set the machine's clock), "
         "or\n"
         "# chrony:PATH (send each time record to chronyd's \"refclock SOCK PATH\"; chronyd sets "
         "the clock).\n"
         "CLOCK = program\n"
         "# SOUND: auto, speaker, audio or off.\n"
         "SOUND = auto\n"
         "# POSITION: auto (GLL when the receiver sends it, else GNS, GGA or RMC), GLL, GGA, RMC "
         "or "
         "GNS.\n"
         "# TIME: auto (ZDA when sent, else RMC, else the position's own time), ZDA or RMC.\n"
         "POSITION = auto\n"
         "TIME = auto\n"
         "# POSITIONS: fixes (a position is one only when the receiver marks it a valid fix)\n"
         "# or all (every one, empty fields written as 0).\n"
         "POSITIONS = fixes\n"
         "# STAMP: position (a record's time is its position's own UTC time when it has one) or\n"
         "# sentence (the time of the time sentence that completes the line).\n"
         "STAMP = position\n"
         "# LOG: the event log, FIXLOG.LOG here by default; off for none.\n"
         "LOG = FIXLOG.LOG\n"
         "# QUALITY: on (default) writes NAME.nnn.csv beside each data file, with the receiver's "
         "fix\n"
         "# quality, satellites, DOPs, altitude, GST errors and every digit of the position; off "
         "for "
         "none.\n"
         "QUALITY = on\n"
         "# MINFIX (gps, dgps, float, fixed) and MAXHDOP (e.g. 2.0): write a record only when the "
         "fix\n"
         "# meets them. AVERAGE = N: a tagged record is the mean of the next N such fixes. Off by "
         "default.\n"
         "# MINFIX = fixed\n"
         "# MAXHDOP = 2.0\n"
         "# AVERAGE = 10\n"
         "# CORRECTIONS: off, or ntrip://user:password@host:port/MOUNT: an NTRIP caster's RTCM "
         "stream\n"
         "# written to an RTK receiver's port (not to a gpsd:// one). Keep this file private\n"
         "# (chmod 600): it alone holds the password.\n"
         "# CORRECTIONS = ntrip://rover:secret@caster.example.net:2101/NEAR\n"
         "# INTERVAL, FILE, DECIMAL, HEADER: the start-up answers given beforehand, each question\n"
         "# then not asked (the options --interval, --file, --decimal, --header win over these).\n"
         "# An unattended run (fixlog --no-screen, or fixlog@.service) needs all four. FILE = "
         "auto\n"
         "# names the file from the date and time; HEADER = (empty) writes no header line; a "
         "header\n"
         "# with a comma goes in double quotes.\n"
         "# INTERVAL = 1\n"
         "# FILE = auto\n"
         "# DECIMAL = N\n"
         "# HEADER = \"Harbour survey, tide gauge 2\"\n";
}

std::string hourOffsetText(long offsetSeconds) {
  const long minutes = offsetSeconds / 60;
  const long whole = minutes / 60;
  const long rest = std::labs(minutes % 60);
  if (rest == 0) return std::to_string(whole);
  // A zone's minutes are 15, 30 or 45 (Nepal, India, Newfoundland, the
  // Chathams): two decimals say them exactly.
  const long hundredths = rest * 100 / 60;
  std::string digits = std::string(minutes < 0 ? "-" : "") + std::to_string(std::labs(whole)) +
                       (hundredths < 10 ? ".0" : ".") + std::to_string(hundredths);
  while (digits.back() == '0') digits.pop_back();
  return digits;
}

}  // namespace fixlog
