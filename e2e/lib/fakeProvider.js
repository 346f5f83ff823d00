// A fake language-model provider on 127.0.0.1 for the browser tests: records every
// request and answers each route from a table. The server under test reaches it at the
// fixed Ollama address through `--test-connect-to` (see `connectTo`).
import { createServer } from 'node:http';

export async function startFakeProvider() {
  const routes = new Map();
  const requests = [];
  const server = createServer((req, res) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      const [path, query = ''] = req.url.split('?');
      requests.push({ method: req.method, path, query, headers: req.headers, body });
      const reply = routes.get(`${req.method} ${path}`);
      if (!reply) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const request = requests.at(-1);
      Promise.resolve(typeof reply.body === 'function' ? reply.body(request) : reply.body).then((answer) =>
        res.writeHead(reply.status ?? 200, { 'Content-Type': 'application/json' }).end(JSON.stringify(answer)),
      );
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  return {
    port,
    requests,
    url: (path = '') => `http://127.0.0.1:${port}${path}`,
    /** The server option that sends the fixed Ollama address here. */
    connectTo: () => ['--test-connect-to', `localhost:11434:127.0.0.1:${port}`],
    /** `body` is the answer, or a function of the recorded request that makes it (or promises it). */
    on(method, path, body, status = 200) {
      routes.set(`${method} ${path}`, { body, status });
    },
    off(method, path) {
      routes.delete(`${method} ${path}`);
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

/** Canned bodies. */
export const openAiReply = (content) => ({ choices: [{ message: { role: 'assistant', content }, finish_reason: 'stop' }] });
export const ollamaTags = (models) => ({ models });
