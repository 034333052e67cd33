// The engine in its Web Worker, spoken to in UCI. One job runs at a time (a
// search or a command such as "bench"); a new search replaces the running
// one by "stop" and starts when its bestmove has come, so the engine never
// gets a command that UCI forbids during a search. Every line in either
// direction goes to the listener, and anything that stops the engine (an
// error of the worker, a crash of the WebAssembly, no answer within a
// generous guard, no "readyok" to the regular "isready") is reported once
// as a failure: the page never waits on a dead engine in silence.

// How long the engine may take to load and answer "isready": a slow phone
// compiles the WebAssembly in seconds, so the guard is wide.
const READY_GUARD_MS = 90_000;
// How long after "stop" the bestmove may take.
const STOP_GUARD_MS = 30_000;
// Added to a timed search's own budget before the page gives up on it.
const MOVE_GUARD_MS = 60_000;
// A worker that dies without a word (the browser ended it, its memory
// gone) is found by "isready", which the engine answers at once even while
// it searches: one every few seconds, and a failure when its "readyok"
// is this late. A command such as "bench" does not listen, and has its
// own guard.
const PING_EVERY_MS = 5_000;
const PING_GUARD_MS = 20_000;

export class Engine {
  // url: the worker script; listener: { line(dir, text), failure(text) }.
  constructor(url, listener) {
    this.url = url;
    this.listener = listener;
    this.worker = null;
    this.options = new Map(); // the options of "uci": name -> { type, min, max, ... }
    this.pendingOptions = new Map(); // set before the next job starts
    this.pendingNewGame = false;
    this.pendingFiles = [];
    this.job = null;
    this.nextJob = null;
    this.failed = false;
    this.guard = null;
    this.waiters = [];
    this.variant = null; // the build the worker runs: 'sab' or 'asyncify'
    this.heartbeat = null;
    this.pingSince = null; // when the unanswered "isready" was sent
  }

  // Starts the worker and waits for "uciok" and "readyok", after the
  // options that configure(the engine's options) returns (a Map of name ->
  // value) are set; resolves when the engine is ready, rejects on a failure.
  start(configure) {
    this.worker = new Worker(this.url);
    this.failed = false;
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(`the engine's worker failed: ${event.message || 'an error without a message'}`);
    };
    this.worker.onmessageerror = () => this.fail('the engine sent a message that cannot be read');
    this.armGuard(READY_GUARD_MS, 'the engine did not start');
    this.send('uci');
    return this.waitFor((line) => line === 'uciok').then(() => {
      for (const [name, value] of configure(this.options)) this.send(`setoption name ${name} value ${value}`);
      this.send('isready');
      return this.waitFor((line) => line === 'readyok');
    }).then(() => {
      this.clearGuard();
      this.pingSince = null;
      this.heartbeat = setInterval(() => this.ping(), PING_EVERY_MS);
    });
  }

  // The heartbeat's "isready"; its lines stay out of the log.
  ping() {
    if (this.failed || !this.worker) return;
    if (this.job && this.job.kind === 'command') {
      this.pingSince = null;
      return;
    }
    const now = performance.now();
    if (this.pingSince !== null) {
      if (now - this.pingSince > PING_GUARD_MS) {
        this.fail(`the engine stopped answering (no "readyok" in ${PING_GUARD_MS / 1000} s)`);
      }
      return;
    }
    this.pingSince = now;
    this.worker.postMessage('isready');
  }

  // Stops the worker at once, whatever it does; no callback of a job runs.
  terminate() {
    this.clearGuard();
    clearInterval(this.heartbeat);
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.job = null;
    this.nextJob = null;
    for (const w of this.waiters) w.reject(new Error('the engine was stopped'));
    this.waiters = [];
  }

  send(line) {
    if (!this.worker || this.failed) return;
    this.listener.line('>', line);
    this.worker.postMessage(line);
  }

  // A resolved promise when a line that matches arrives.
  waitFor(test) {
    return new Promise((resolve, reject) => this.waiters.push({ test, resolve, reject }));
  }

  // Sets an option before the next job (UCI forbids it during a search).
  setOption(name, value) {
    this.pendingOptions.set(name, value);
    if (!this.job) this.flushOptions();
  }

  // Tells the engine that the next position is of another game.
  newGame() {
    this.pendingNewGame = true;
    if (!this.job) this.flushOptions();
  }

  flushOptions() {
    for (const { name, data } of this.pendingFiles) {
      if (!this.worker || this.failed) break;
      this.listener.line('>', `(the file ${name}, ${data.byteLength} bytes)`);
      this.worker.postMessage({ file: name, data: data.slice(0) });
    }
    this.pendingFiles = [];
    if (this.pendingNewGame) this.send('ucinewgame');
    this.pendingNewGame = false;
    for (const [name, value] of this.pendingOptions) {
      this.send(value === null ? `setoption name ${name}` : `setoption name ${name} value ${value}`);
    }
    this.pendingOptions.clear();
  }

  // Runs a search: position is the "position ..." command, go the "go ..."
  // command; onInfo(info line) and onBestmove(move, ponder) are called for
  // this search only. budgetMs: the search's own time (null for infinite).
  // A running search is stopped first, and its bestmove is not reported.
  search({ position, go, onInfo, onBestmove, budgetMs = null }) {
    const job = { kind: 'search', position, go, onInfo, onBestmove, budgetMs, cancelled: false, stopSent: false };
    this.enqueue(job);
    return job;
  }

  // Runs a command whose output ends with a line that passes done(line);
  // resolves with the lines it printed.
  command(text, done, guardMs) {
    return new Promise((resolve, reject) => {
      this.enqueue({ kind: 'command', text, done, guardMs, lines: [], resolve, reject, cancelled: false });
    });
  }

  enqueue(job) {
    if (this.failed) return;
    if (this.nextJob && this.nextJob.reject) this.nextJob.reject(new Error('replaced'));
    this.nextJob = job;
    if (!this.job) this.startNext();
    else if (this.job.kind === 'search') this.cancel();
  }

  startNext() {
    const job = this.nextJob;
    this.nextJob = null;
    this.job = job;
    if (!job) return;
    this.flushOptions();
    if (job.kind === 'search') {
      this.send(job.position);
      this.send(job.go);
      if (job.budgetMs !== null) this.armGuard(job.budgetMs + MOVE_GUARD_MS, 'the engine did not move');
    } else {
      this.send(job.text);
      this.armGuard(job.guardMs, `the engine did not finish "${job.text}"`);
    }
  }

  // Ends the running search; its bestmove is still reported.
  stop() {
    const job = this.job;
    if (!job || job.kind !== 'search' || job.stopSent) return;
    job.stopSent = true;
    this.send('stop');
    this.armGuard(STOP_GUARD_MS, 'the engine did not answer "stop"');
  }

  // Ends the running search without reporting it, and drops a waiting one.
  cancel() {
    if (this.job && this.job.kind === 'search') {
      this.job.cancelled = true;
      this.stop();
    }
  }

  // Drops the waiting job and the running search's callbacks.
  cancelAll() {
    if (this.nextJob && this.nextJob.reject) this.nextJob.reject(new Error('cancelled'));
    this.nextJob = null;
    this.cancel();
  }

  get busy() {
    return this.job !== null;
  }

  // A message of the worker: a line of output as a string, or an object:
  // {variant} (which build runs, first of all), {stderr} (a line of the
  // error stream), {exit} (the engine ended) or {error} (it failed).
  receive(data) {
    if (this.failed) return;
    if (typeof data === 'string') {
      for (const line of data.split('\n')) {
        if (line !== '') this.receiveLine(line);
      }
      return;
    }
    if (data && typeof data.variant === 'string') {
      this.variant = data.variant;
      this.listener.line('<', `(the worker runs the ${data.variant} build)`);
    } else if (data && data.stderr !== undefined) {
      this.listener.line('!', String(data.stderr));
    } else if (data && data.exit !== undefined) {
      this.fail(`the engine ended with exit status ${data.exit}`);
    } else if (data && data.error !== undefined) {
      this.fail(String(data.error));
    } else {
      this.fail(`the engine sent a message the page does not know: ${JSON.stringify(data)}`);
    }
  }

  // Gives the engine a file (an ArrayBuffer, copied), such as an opening
  // book, before the next job, ahead of the options that name it.
  sendFile(name, data) {
    this.pendingFiles.push({ name, data });
    if (!this.job) this.flushOptions();
  }

  receiveLine(line) {
    if (line === 'readyok' && this.heartbeat !== null) {
      this.pingSince = null;
      return;
    }
    this.listener.line('<', line);
    if (line.startsWith('option name ')) this.readOption(line);
    for (const w of [...this.waiters]) {
      if (w.test(line)) {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        w.resolve(line);
      }
    }
    const job = this.job;
    if (!job) return;
    if (job.kind === 'search') {
      if (line.startsWith('info ')) {
        if (!job.cancelled && job.onInfo) job.onInfo(line);
      } else if (line.startsWith('bestmove')) {
        this.clearGuard();
        const [, move, , ponder] = line.split(/\s+/);
        this.job = null;
        if (!job.cancelled && job.onBestmove) job.onBestmove(move, ponder);
        if (!this.job) this.startNext();
      }
    } else {
      job.lines.push(line);
      if (job.done(line)) {
        this.clearGuard();
        this.job = null;
        job.resolve(job.lines);
        if (!this.job) this.startNext();
      }
    }
  }

  // "option name Hash type spin default 64 min 1 max 2047"
  readOption(line) {
    const m = line.match(/^option name (.+?) type (\w+)(.*)$/);
    if (!m) return;
    const option = { type: m[2] };
    const rest = m[3];
    for (const key of ['default', 'min', 'max']) {
      const v = rest.match(new RegExp(`\\b${key} (\\S+)`));
      if (v) option[key] = v[1];
    }
    this.options.set(m[1], option);
  }

  armGuard(ms, text) {
    this.clearGuard();
    this.guard = setTimeout(() => this.fail(`${text} (no answer in ${Math.round(ms / 1000)} s)`), ms);
  }

  clearGuard() {
    if (this.guard !== null) clearTimeout(this.guard);
    this.guard = null;
  }

  fail(text) {
    if (this.failed) return;
    this.failed = true;
    this.clearGuard();
    clearInterval(this.heartbeat);
    const job = this.job;
    if (job && job.reject) job.reject(new Error(text));
    if (this.nextJob && this.nextJob.reject) this.nextJob.reject(new Error(text));
    this.job = null;
    this.nextJob = null;
    for (const w of this.waiters) w.reject(new Error(text));
    this.waiters = [];
    this.listener.failure(text);
  }
}
