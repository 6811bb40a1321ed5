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
    [{ rows: [{ id: 'a' }] }, [{ id: 'a' }]],
    [{ rows: 'nope' }, undefined],
    [{}, undefined],
  ])('lists the rows of %j', async (body, rows) => {
    stubFetch(() => ({ body }));
    const listed = dataApi.list('bills');
    await (rows ? expect(listed).resolves.toEqual(rows) : expect(listed).rejects.toThrow());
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
