// SPDX-License-Identifier: Apache-2.0
// The settings server's OpenAPI document (tools/api/openapi.json, or the file OPENAPI_DOCUMENT
// names) against the OpenAPI schema, with every reference resolved, and the few rules of ours
// a generic validator does not know.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import SwaggerParser from '@apidevtools/swagger-parser';

const documentPath =
  process.env.OPENAPI_DOCUMENT ||
  fileURLToPath(new URL('../../tools/api/openapi.json', import.meta.url));

async function document() {
  return JSON.parse(await readFile(documentPath, 'utf8'));
}

test('the document is valid OpenAPI, every reference resolved', async () => {
  // validate() changes what it is given: a fresh copy each time.
  const api = await SwaggerParser.validate(await document());
  assert.match(api.openapi, /^3\./);
});

test('every operation has a unique id and answers errors as {"error": ...}', async () => {
  const doc = await document();
  const ids = new Set();
  for (const [path, item] of Object.entries(doc.paths)) {
    for (const [method, operation] of Object.entries(item)) {
      if (method === 'parameters') continue;
      assert.ok(!ids.has(operation.operationId), `${method} ${path}: operationId repeated`);
      ids.add(operation.operationId);
      for (const [status, answer] of Object.entries(operation.responses)) {
        if (!status.startsWith('4') && !status.startsWith('5')) continue;
        const name = answer.$ref?.split('/').pop();
        const schema = doc.components.responses[name]?.content['application/json'].schema;
        assert.deepEqual(schema, { $ref: '#/components/schemas/Error' }, `${method} ${path} ${status}`);
      }
    }
  }
});

test('Digest guards every route, or nothing where the server has no users file', async () => {
  const doc = await document();
  assert.deepEqual(doc.components.securitySchemes.digest, {
    ...doc.components.securitySchemes.digest,
    type: 'http',
    scheme: 'digest',
  });
  assert.deepEqual(doc.security, [{ digest: [] }, {}]);
});
