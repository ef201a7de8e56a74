// The short confirmation tones of the counter.
let audio: AudioContext | null = null

function tone(frequency: number, seconds: number, gain: number): void {
  try {
    audio ??= new AudioContext()
    const osc = audio.createOscillator()
    const volume = audio.createGain()
    osc.frequency.value = frequency
    volume.gain.value = gain
    osc.connect(volume)
    volume.connect(audio.destination)
    osc.start()
    osc.stop(audio.currentTime + seconds)
  } catch {
    // No audio device: the sale goes on silently.
  }
}

export const beepAdded = (): void => tone(1200, 0.08, 0.15)
export const beepRemoved = (): void => tone(700, 0.1, 0.15)
