// The WebAssembly engine inside headless Chromium, seen as an ordinary
// engine program: each line of standard input is posted to the page's
// worker (web/engine-worker.js), each line the worker posts back goes to
// standard output, and the process ends with the engine's exit status.
//
//   node bench/browser_engine.mjs URL [--chromium PATH]
//
// URL is a page served from the directory of engine-worker.js (the
// worker's own folder, BUILD/web/); bench/web_speed.py serves one with the
// isolation headers (the SharedArrayBuffer engine) and one without (the
// Asyncify engine). The worker's other messages go to standard error:
// "# variant sab", "# error ...". playwright-core is found through NODE_PATH.
import { createRequire } from 'node:module';
import readline from 'node:readline';

const require = createRequire(import.meta.url);
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
const url = args[0];
const at = args.indexOf('--chromium');
const executablePath = at >= 0 ? args[at + 1] : '/usr/bin/chromium';
if (!url) {
  process.stderr.write('usage: node bench/browser_engine.mjs URL [--chromium PATH]\n');
  process.exit(2);
}

const browser = await chromium.launch({ executablePath, headless: true, args: ['--no-sandbox'] });
let finished = false;
const finish = async (status) => {
  if (finished) return;
  finished = true;
  await browser.close().catch(() => {});
  process.exit(status);
};
const page = await browser.newPage();
page.on('pageerror', (error) => process.stderr.write(`# page error ${error}\n`));
await page.exposeFunction('engineMessage', (message) => {
  if (typeof message === 'string') {
    process.stdout.write(message + '\n');
  } else if (message && 'exit' in message) {
    finish(Number(message.exit) || 0);
  } else if (message && 'error' in message) {
    process.stderr.write(`# error ${message.error}\n`);
    finish(1);
  } else if (message && 'variant' in message) {
    process.stderr.write(`# variant ${message.variant}\n`);
  } else {
    process.stderr.write(`# ${JSON.stringify(message)}\n`);
  }
});
await page.goto(url);
await page.evaluate(() => {
  window.engine = new Worker('engine-worker.js');
  window.engine.onmessage = (e) => window.engineMessage(e.data);
  window.engine.onerror = (e) => window.engineMessage({ error: String(e.message || e) });
});

// Lines go to the worker in their order, each after the one before has been posted.
let queue = Promise.resolve();
const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  queue = queue.then(() => page.evaluate((text) => window.engine.postMessage(text), line)).catch(() => {});
});
// The end of input: the native engine ends there too.
lines.on('close', () => {
  queue = queue.then(() => page.evaluate(() => window.engine.postMessage('quit'))).catch(() => {});
});
