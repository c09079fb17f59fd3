"""Every sound of the game, synthesised: short effects, seamless loops and three pieces of
background music. Mono 16-bit PCM."""
import math
import struct
from array import array

from raster import Rng

FX_RATE = 22050
MUSIC_RATE = 16000
TAU = 2.0 * math.pi


def write_wav(path, rate, samples):
    """samples: floats in -1..1 (clipped). 16-bit mono PCM, canonical 44-byte header."""
    data = array("h", (int(round(max(-1.0, min(1.0, s)) * 32767.0)) for s in samples))
    if struct.pack("=h", 1) != struct.pack("<h", 1):
        data.byteswap()   # WAV samples are little-endian
    raw = data.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(raw)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
    with open(path, "wb") as f:
        f.write(header + fmt + b"data" + struct.pack("<I", len(raw)) + raw)


def buffer(seconds, rate):
    return [0.0] * int(round(seconds * rate))


def normalize(buf, peak=0.8):
    m = max(abs(s) for s in buf) or 1.0
    k = peak / m
    return [s * k for s in buf]


def midi(n):
    return 440.0 * 2.0 ** ((n - 69) / 12.0)


NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'A4', 'C#5', 'Bb3' -> midi number."""
    base = NOTE[name[0]]
    k = 1
    if name[1] == "#":
        base, k = base + 1, 2
    elif name[1] == "b":
        base, k = base - 1, 2
    return base + 12 * (int(name[k:]) + 1)


# ----------------------------------------------------------------------------- instruments

def add_tone(buf, rate, start, dur, freq, amp, kind="sine", attack=0.005, decay=None,
             release=0.05, wrap=False, vibrato=0.0, duty=0.5):
    """Mix one note into buf starting at `start` seconds. decay: exponential time
    constant (seconds) or None for a held note with a release at its end."""
    n0 = int(round(start * rate))
    length = int(round((dur + release) * rate))
    size = len(buf)
    phase = 0.0
    for k in range(length):
        t = k / rate
        if t < attack:
            env = t / attack
        elif decay is not None:
            env = math.exp(-(t - attack) / decay)
        else:
            env = 1.0
        if t > dur:
            env *= max(0.0, 1.0 - (t - dur) / release)
        f = freq * (1.0 + vibrato * math.sin(TAU * 5.5 * t)) if vibrato else freq
        phase += f / rate
        ph = phase - math.floor(phase)
        if kind == "sine":
            v = math.sin(TAU * ph)
        elif kind == "square":
            v = 1.0 if ph < duty else -1.0
        elif kind == "tri":
            v = 4.0 * ph - 1.0 if ph < 0.5 else 3.0 - 4.0 * ph
        elif kind == "bell":
            v = (math.sin(TAU * ph) + 0.35 * math.sin(2 * TAU * ph) * math.exp(-t * 3.0)
                 + 0.18 * math.sin(3.01 * TAU * ph) * math.exp(-t * 6.0))
        elif kind == "organ":
            v = math.sin(TAU * ph) + 0.5 * math.sin(2 * TAU * ph) + 0.25 * math.sin(4 * TAU * ph)
        else:
            raise ValueError(kind)
        i = n0 + k
        if wrap:
            buf[i % size] += v * env * amp
        elif i < size:
            buf[i] += v * env * amp


def add_noise(buf, rate, start, dur, amp, rng, decay=0.05, lowpass=1.0, highpass=False, wrap=False):
    n0 = int(round(start * rate))
    length = int(round(dur * rate))
    size = len(buf)
    y = 0.0
    prev = 0.0
    for k in range(length):
        t = k / rate
        x = rng.uniform(-1.0, 1.0)
        if highpass:
            x, prev = x - prev, x
        y += lowpass * (x - y)
        v = y * amp * math.exp(-t / decay)
        i = n0 + k
        if wrap:
            buf[i % size] += v
        elif i < size:
            buf[i] += v


def add_kick(buf, rate, start, amp, wrap=True):
    n0 = int(round(start * rate))
    size = len(buf)
    phase = 0.0
    for k in range(int(0.22 * rate)):
        t = k / rate
        f = 45.0 + 110.0 * math.exp(-t / 0.03)
        phase += f / rate
        v = math.sin(TAU * phase) * math.exp(-t / 0.07) * amp
        i = n0 + k
        if wrap:
            buf[i % size] += v
        elif i < size:
            buf[i] += v


# ----------------------------------------------------------------------------- music

def song(bpm, bars, parts, rate=MUSIC_RATE, seed=1, drums=None):
    """parts: list of (instrument settings, [(beat, beats, note name or midi, velocity)]).
    The buffer is exactly `bars` bars of 4 beats and every note wraps around its end,
    so the piece loops without a seam."""
    beat = 60.0 / bpm
    buf = buffer(bars * 4 * beat, rate)
    for settings, notes in parts:
        for b, length, n, vel in notes:
            f = midi(note(n) if isinstance(n, str) else n)
            add_tone(buf, rate, b * beat, length * beat * settings.get("gate", 0.9), f,
                     vel * settings["amp"], settings["kind"], attack=settings.get("attack", 0.005),
                     decay=settings.get("decay"), release=settings.get("release", 0.05), wrap=True,
                     vibrato=settings.get("vibrato", 0.0), duty=settings.get("duty", 0.5))
    if drums:
        rng = Rng(seed)
        for b, kind, vel in drums(bars):
            if kind == "kick":
                add_kick(buf, rate, b * beat, 0.55 * vel)
            elif kind == "hat":
                add_noise(buf, rate, b * beat, 0.05, 0.10 * vel, rng, decay=0.012, highpass=True, wrap=True)
            elif kind == "snare":
                add_noise(buf, rate, b * beat, 0.18, 0.28 * vel, rng, decay=0.05, lowpass=0.5, wrap=True)
                add_tone(buf, rate, b * beat, 0.05, 190.0, 0.15 * vel, "tri", decay=0.04, release=0.02, wrap=True)
    return normalize(buf, 0.7)


def chord_notes(chords, beats_per_chord, octave_shift=0, vel=0.5, length=None):
    out = []
    for k, ch in enumerate(chords):
        for n in ch:
            out.append((k * beats_per_chord, length or beats_per_chord, note(n) + 12 * octave_shift, vel))
    return out


def seq(pattern, start=0.0):
    """pattern: list of (note or None, beats); returns notes placed one after another."""
    out, b = [], start
    for n, length in pattern:
        if n is not None:
            out.append((b, length, n, 1.0))
        b += length
    return out


def title_bgm():
    # A minor, mysterious music box over soft organ chords; 8 bars at 96 bpm (20 s)
    chords = [("A3", "C4", "E4"), ("F3", "A3", "C4"), ("D3", "F3", "A3"), ("E3", "G#3", "B3"),
              ("A3", "C4", "E4"), ("F3", "A3", "C4"), ("D3", "F3", "B3"), ("E3", "G#3", "B3")]
    pad = chord_notes(chords, 4, vel=0.35)
    bass = []
    for k, ch in enumerate(chords):
        root = note(ch[0]) - 12
        bass += [(k * 4, 1.5, root, 0.9), (k * 4 + 2, 1.5, root + 7, 0.7)]
    melody = seq([("E5", 1), ("A5", 1), ("C6", 1), ("B5", 0.5), ("A5", 0.5),
                  ("C6", 1), ("A5", 1), ("F5", 2),
                  ("D5", 1), ("F5", 1), ("A5", 1), ("G#5", 0.5), ("F5", 0.5),
                  ("E5", 2), ("G#5", 1), ("B5", 1),
                  ("C6", 1), ("B5", 0.5), ("A5", 0.5), ("E5", 1), ("A5", 1),
                  ("F5", 1), ("E5", 0.5), ("D5", 0.5), ("C5", 2),
                  ("D5", 1), ("F5", 1), ("B5", 1), ("A5", 1),
                  ("G#5", 1), ("B5", 1), ("E6", 2)])
    return MUSIC_RATE, song(96, 8, [
        ({"kind": "organ", "amp": 0.10, "attack": 0.3, "release": 0.4, "gate": 0.95}, pad),
        ({"kind": "tri", "amp": 0.35, "attack": 0.01, "decay": 0.5, "release": 0.1}, bass),
        ({"kind": "bell", "amp": 0.32, "decay": 0.6, "release": 0.2, "gate": 1.0}, melody),
    ])


def game_bgm():
    # A minor gallop, 8 bars at 128 bpm (15 s)
    chords = [("A2",), ("A2",), ("F2",), ("E2",), ("A2",), ("A2",), ("D2",), ("E2",)]
    bass = []
    for k, ch in enumerate(chords):
        root = note(ch[0])
        for s in range(8):
            n = root + (12 if s % 4 == 2 else 0) + (7 if s % 4 == 3 else 0)
            bass.append((k * 4 + s * 0.5, 0.45, n, 0.9 if s % 2 == 0 else 0.7))
    lead = seq([("A4", 0.5), ("C5", 0.5), ("E5", 0.5), ("A5", 0.5), ("G#5", 1), ("E5", 1),
                ("F5", 0.5), ("E5", 0.5), ("D5", 0.5), ("C5", 0.5), ("B4", 1), ("E5", 1),
                ("F5", 0.5), ("A5", 0.5), ("C6", 0.5), ("A5", 0.5), ("F5", 1), ("D5", 1),
                ("E5", 0.5), ("G#5", 0.5), ("B5", 0.5), ("G#5", 0.5), ("E5", 2),
                ("A5", 0.5), ("E5", 0.5), ("C5", 0.5), ("E5", 0.5), ("A5", 0.5), ("B5", 0.5), ("C6", 1),
                ("B5", 0.5), ("A5", 0.5), ("G#5", 0.5), ("A5", 0.5), ("E5", 2),
                ("D5", 0.5), ("F5", 0.5), ("A5", 0.5), ("D6", 0.5), ("C6", 1), ("A5", 1),
                ("B5", 0.5), ("G#5", 0.5), ("E5", 0.5), ("D5", 0.5), ("B4", 1), (None, 1)])
    counter = chord_notes([("A3", "E4"), ("A3", "E4"), ("F3", "C4"), ("E3", "B3"),
                           ("A3", "E4"), ("A3", "C4"), ("D3", "A3"), ("E3", "G#3")], 4, vel=0.4)

    def drums(bars):
        out = []
        for bar in range(bars):
            for s in range(8):
                b = bar * 4 + s * 0.5
                out.append((b, "hat", 0.8 if s % 2 else 0.5))
                if s in (0, 3, 4):
                    out.append((b, "kick", 1.0))
                if s in (2, 6):
                    out.append((b, "snare", 0.9))
        return out
    return MUSIC_RATE, song(128, 8, [
        ({"kind": "square", "amp": 0.16, "duty": 0.5, "decay": 0.12, "release": 0.02, "gate": 1.0}, bass),
        ({"kind": "square", "amp": 0.13, "duty": 0.25, "attack": 0.01, "release": 0.05, "vibrato": 0.004}, lead),
        ({"kind": "tri", "amp": 0.10, "attack": 0.05, "release": 0.2}, counter),
    ], seed=7, drums=drums)


def result_bgm():
    # C major lullaby with a spooky turn, 8 bars at 84 bpm (23 s)
    chords = [("C4", "E4", "G4"), ("A3", "C4", "E4"), ("F3", "A3", "C4"), ("G3", "B3", "D4"),
              ("C4", "E4", "G4"), ("A3", "C4", "E4"), ("F3", "Ab3", "C4"), ("G3", "B3", "D4")]
    arps = []
    for k, ch in enumerate(chords):
        ns = [note(n) for n in ch] + [note(ch[0]) + 12]
        for s in range(8):
            arps.append((k * 4 + s * 0.5, 0.5, ns[[0, 1, 2, 3, 2, 1, 2, 1][s]], 0.6))
    bass = [(k * 4, 3.8, note(ch[0]) - 12, 0.9) for k, ch in enumerate(chords)]
    melody = seq([("G5", 2), ("E5", 1), ("C5", 1), ("A5", 2), ("G5", 2),
                  ("F5", 1), ("A5", 1), ("C6", 1), ("A5", 1), ("G5", 3), (None, 1),
                  ("E5", 1), ("G5", 1), ("C6", 2), ("B5", 1), ("A5", 1), ("E5", 2),
                  ("Ab5", 1.5), ("G5", 0.5), ("F5", 1), ("Eb5", 1), ("D5", 2), ("G4", 2)])
    return MUSIC_RATE, song(84, 8, [
        ({"kind": "bell", "amp": 0.16, "decay": 0.35, "release": 0.1, "gate": 1.0}, arps),
        ({"kind": "tri", "amp": 0.30, "attack": 0.05, "release": 0.3}, bass),
        ({"kind": "sine", "amp": 0.28, "attack": 0.03, "release": 0.15, "vibrato": 0.006}, melody),
    ])


# ----------------------------------------------------------------------------- effects

def fx(seconds):
    return buffer(seconds, FX_RATE)


def sweep(buf, start, dur, f0, f1, amp, kind="sine", decay=None, attack=0.005, log=True, trem=0.0):
    n0 = int(start * FX_RATE)
    phase = 0.0
    for k in range(int(dur * FX_RATE)):
        t = k / FX_RATE
        u = t / dur
        f = f0 * (f1 / f0) ** u if log else f0 + (f1 - f0) * u
        phase += f / FX_RATE
        ph = phase - math.floor(phase)
        v = math.sin(TAU * ph) if kind == "sine" else (1.0 if ph < 0.5 else -1.0)
        env = min(1.0, t / attack) * (math.exp(-t / decay) if decay else 1.0) * min(1.0, (dur - t) / 0.01)
        if trem:
            env *= 0.6 + 0.4 * math.sin(TAU * trem * t)
        if n0 + k < len(buf):
            buf[n0 + k] += v * env * amp


def scene_change():
    b = fx(0.8)
    for k, n in enumerate(("A5", "C#6", "E6", "A6")):
        add_tone(b, FX_RATE, k * 0.06, 0.1, midi(note(n)), 0.4, "bell", decay=0.25, release=0.3)
    return FX_RATE, normalize(b)


def clock_second():
    """One tick and the rest of exactly one second of silence, looped once a second."""
    b = [0.0] * FX_RATE
    add_tone(b, FX_RATE, 0.0, 0.03, 1850.0, 0.6, "sine", attack=0.0005, decay=0.012, release=0.01)
    add_tone(b, FX_RATE, 0.0, 0.03, 2900.0, 0.25, "sine", attack=0.0005, decay=0.008, release=0.01)
    add_tone(b, FX_RATE, 0.0, 0.05, 520.0, 0.35, "tri", attack=0.0005, decay=0.02, release=0.02)
    b = normalize(b, 0.7)
    b[-1] = 0.0
    return FX_RATE, b


def game_clear():
    b = fx(2.6)
    for k, n in enumerate(("C5", "E5", "G5", "C6")):
        add_tone(b, FX_RATE, k * 0.13, 0.12, midi(note(n)), 0.35, "square", duty=0.25, decay=0.15, release=0.05)
    for n in ("C5", "E5", "G5", "C6", "E6"):
        add_tone(b, FX_RATE, 0.55, 1.5, midi(note(n)), 0.16, "square", duty=0.25, attack=0.01,
                 decay=0.9, release=0.4, vibrato=0.004)
        add_tone(b, FX_RATE, 0.55, 1.5, midi(note(n)), 0.2, "bell", decay=0.8, release=0.4)
    return FX_RATE, normalize(b)


def game_over():
    b = fx(3.0)
    for k, n in enumerate(("E4", "Eb4", "D4")):
        add_tone(b, FX_RATE, k * 0.45, 0.38, midi(note(n)), 0.35, "square", duty=0.5, attack=0.02,
                 release=0.05, vibrato=0.01)
    add_tone(b, FX_RATE, 1.35, 1.3, midi(note("Db4")), 0.35, "square", duty=0.5, attack=0.02,
             decay=1.0, release=0.3, vibrato=0.025)
    add_tone(b, FX_RATE, 1.35, 1.3, midi(note("Db3")), 0.3, "tri", attack=0.02, decay=1.0, release=0.3)
    return FX_RATE, normalize(b)


def door_break():
    b = fx(1.2)
    rng = Rng(3)
    add_noise(b, FX_RATE, 0.0, 1.2, 0.9, rng, decay=0.18, lowpass=0.35)
    add_noise(b, FX_RATE, 0.0, 0.3, 0.6, rng, decay=0.03, highpass=True)
    add_kick(b, FX_RATE, 0.0, 0.9, wrap=False)
    for k in range(6):
        add_noise(b, FX_RATE, 0.15 + 0.11 * k + rng.uniform(0, 0.05), 0.12, 0.5 * (0.8 ** k), rng,
                  decay=0.02, lowpass=0.6)
    return FX_RATE, normalize(b)


def enemy_walk():
    """A ghostly hum looping every 2 seconds: every frequency completes whole cycles."""
    n = 2 * FX_RATE
    b = [0.0] * n
    phase = 0.0
    for k in range(n):
        t = k / FX_RATE
        f = 300.0 + 35.0 * math.sin(TAU * 1.0 * t)       # integral over 2 s: 600 cycles
        phase += f / FX_RATE
        env = 0.55 + 0.45 * math.sin(TAU * 0.5 * t - 1.2) ** 2
        b[k] = (math.sin(TAU * phase) + 0.3 * math.sin(TAU * 2 * phase)) * env
    return FX_RATE, normalize(b, 0.6)


def enemy_jump():
    b = fx(0.45)
    sweep(b, 0.0, 0.45, 180.0, 620.0, 0.6, decay=0.25, trem=18.0)
    return FX_RATE, normalize(b)


def enemy_attack():
    b = fx(0.4)
    rng = Rng(4)
    sweep(b, 0.0, 0.35, 260.0, 70.0, 0.8, decay=0.09)
    add_noise(b, FX_RATE, 0.0, 0.2, 0.5, rng, decay=0.03, lowpass=0.4)
    return FX_RATE, normalize(b)


def body_attack_hit():
    b = fx(0.6)
    rng = Rng(5)
    sweep(b, 0.0, 0.4, 320.0, 55.0, 0.9, decay=0.12)
    add_noise(b, FX_RATE, 0.0, 0.35, 0.7, rng, decay=0.06, lowpass=0.5)
    for k, n in enumerate(("E6", "B6")):
        add_tone(b, FX_RATE, 0.05 + 0.05 * k, 0.05, midi(note(n)), 0.2, "bell", decay=0.12, release=0.1)
    return FX_RATE, normalize(b)


def item_drop():
    b = fx(0.3)
    add_tone(b, FX_RATE, 0.0, 0.05, 1480.0, 0.5, "bell", decay=0.07, release=0.1)
    add_tone(b, FX_RATE, 0.07, 0.05, 1180.0, 0.3, "bell", decay=0.06, release=0.1)
    return FX_RATE, normalize(b)


def item_pick():
    b = fx(0.45)
    add_tone(b, FX_RATE, 0.0, 0.07, midi(note("E6")), 0.45, "square", duty=0.25, decay=0.06, release=0.03)
    add_tone(b, FX_RATE, 0.07, 0.2, midi(note("B6")), 0.45, "square", duty=0.25, decay=0.12, release=0.1)
    return FX_RATE, normalize(b, 0.7)


def ultra_sound():
    b = fx(0.4)
    sweep(b, 0.0, 0.4, 2200.0, 5200.0, 0.7, decay=0.18, trem=30.0)
    sweep(b, 0.0, 0.4, 1100.0, 2600.0, 0.3, decay=0.12)
    return FX_RATE, normalize(b, 0.7)


def body_attack_charge():
    """A rising-sounding hum that loops every second: 110 Hz and its partials, an 8 Hz
    tremolo, all whole cycles per loop."""
    n = FX_RATE
    b = [0.0] * n
    for k in range(n):
        t = k / FX_RATE
        v = (math.sin(TAU * 110 * t) + 0.5 * math.sin(TAU * 220 * t) + 0.3 * math.sin(TAU * 330 * t)
             + 0.2 * math.sin(TAU * 440 * t + 0.5))
        b[k] = v * (0.7 + 0.3 * math.sin(TAU * 8 * t))
    return FX_RATE, normalize(b, 0.5)


def body_attack_charge_full():
    b = fx(0.8)
    for k, n in enumerate(("C6", "G6", "C7")):
        add_tone(b, FX_RATE, k * 0.05, 0.1, midi(note(n)), 0.35, "bell", decay=0.3, release=0.3)
    return FX_RATE, normalize(b)


def body_attack():
    b = fx(0.55)
    rng = Rng(6)
    y = 0.0
    for k in range(len(b)):
        t = k / FX_RATE
        u = t / 0.55
        cut = 0.02 + 0.5 * math.sin(math.pi * u) ** 2
        y += cut * (rng.uniform(-1, 1) - y)
        b[k] = y * math.sin(math.pi * u)
    sweep(b, 0.0, 0.5, 180.0, 90.0, 0.3, decay=0.2)
    return FX_RATE, normalize(b)


SOUNDS = {
    "Data/Sound/titleBGM.wav": title_bgm,
    "Data/Sound/gameBGM.wav": game_bgm,
    "Data/Sound/resultBGM.wav": result_bgm,
    "Data/Sound/sceneChange.wav": scene_change,
    "Data/Sound/clockSecond.wav": clock_second,
    "Data/Sound/gameClear.wav": game_clear,
    "Data/Sound/gameOver.wav": game_over,
    "Data/Sound/doorBreak.wav": door_break,
    "Data/Sound/enemyWalk.wav": enemy_walk,
    "Data/Sound/enemyJump.wav": enemy_jump,
    "Data/Sound/enemyAttack.wav": enemy_attack,
    "Data/Sound/bodyAttackHit.wav": body_attack_hit,
    "Data/Sound/itemDrop.wav": item_drop,
    "Data/Sound/itemPick.wav": item_pick,
    "Data/Sound/ultraSound.wav": ultra_sound,
    "Data/Sound/bodyAttackChage.wav": body_attack_charge,
    "Data/Sound/bodyAttackChageFull.wav": body_attack_charge_full,
    "Data/Sound/bodyAttack.wav": body_attack,
}

LOOPS = ("Data/Sound/titleBGM.wav", "Data/Sound/gameBGM.wav", "Data/Sound/resultBGM.wav",
         "Data/Sound/clockSecond.wav", "Data/Sound/enemyWalk.wav", "Data/Sound/bodyAttackChage.wav")
