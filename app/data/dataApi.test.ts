import { dataApi } from './dataApi';
import { stubFetch } from '../testing/fetchStub';

describe('dataApi', () => {
  it('escapes the id of a removal in its query', async () => {
    const sent = stubFetch(() => ({ body: { ok: true } }));
    await dataApi.remove('customers', "a b/c?d-_.!~*'()é");
    expect(sent[0]).toMatchObject({ method: 'DELETE', path: "/api/data/customers?id=a%20b%2Fc%3Fd-_.!~*'()%C3%A9" });
  });

  it('sends rows as JSON text and leaves absent fields out', async () => {
    const sent = stubFetch((request) => ({ body: { row: JSON.parse(request.body as string) } }));
    await dataApi.create('customers', { id: 'cust-1', name: 'Asha', district: undefined });
    await dataApi.update('customers', { id: 'cust-1', name: 'Asha K' });
    await dataApi.setSingleton('shop_status', { isOpen: false });
    expect(sent.map((r) => [r.method, r.body])).toEqual([
      ['POST', '{"id":"cust-1","name":"Asha"}'],
      ['PUT', '{"id":"cust-1","name":"Asha K"}'],
      ['PUT', '{"isOpen":false}'],
    ]);
  });

  it.each([
    ['rows', undefined, { rows: [{ id: 'a' }] }, { kind: 'whole', rows: [{ id: 'a' }], tag: '"v2"' }],
    ['rows', '"v1"', { rows: [] }, { kind: 'whole', rows: [], tag: '"v2"' }],
    ['changes', '"v1"', { changed: [{ id: 'a' }], removed: ['b'] }, { kind: 'changes', changed: [{ id: 'a' }], removed: ['b'], tag: '"v2"' }],
    ['changes never asked for', undefined, { changed: [], removed: [] }, undefined],
    ['removed ids that are no ids', '"v1"', { changed: [], removed: [7] }, undefined],
    ['a list that is no list', undefined, { rows: 'nope' }, undefined],
    ['nothing', undefined, {}, undefined],
  ])('reads %s, holding %s', async (_, held, body, read) => {
    stubFetch(() => ({ body, headers: { ETag: '"v2"' } }));
    const answer = dataApi.read('bills', held);
    await (read ? expect(answer).resolves.toEqual(read) : expect(answer).rejects.toThrow('Could not read or save data on this device.'));
  });

  it('asks for the changes since the version it holds, and hears 304 as unchanged', async () => {
    const sent = stubFetch(() => ({ status: 304, body: null, headers: { ETag: 'W/"v 1"' } }));
    await expect(dataApi.read('bills', 'W/"v 1"')).resolves.toEqual({ kind: 'unchanged' });
    expect(sent[0]).toMatchObject({ path: '/api/data/bills?changedSince=v%201', headers: { 'If-None-Match': 'W/"v 1"' } });
  });

  it.each([
    [{ row: { isOpen: false } }, { isOpen: false }],
    [{ row: {} }, {}],
    [{}, {}],
  ])('reads a singleton from %j', async (body, value) => {
    stubFetch(() => ({ body }));
    await expect(dataApi.getSingleton('shop_status')).resolves.toEqual(value);
  });
});
